#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 30)
# FUZZ_RUNS=N runs each target for N executions instead of a time;
# FUZZ_JOBS=N runs at most N targets at a time (default: the number of cores);
# FUZZ_TARGETS="a b" runs only the named targets; FUZZ_MAX_LEN=N bounds the
# length of the inputs libFuzzer makes (smaller inputs run faster).
# Seed corpora are written fresh under build/fuzz/corpus/<target>; findings
# (crash-*, timeout-*, leak-*) land in build/fuzz/findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${FUZZ_JOBS:-$(nproc)}
if [ -n "${FUZZ_RUNS:-}" ]; then limit=(-runs="$FUZZ_RUNS"); else limit=(-max_total_time="$seconds"); fi
if [ -n "${FUZZ_MAX_LEN:-}" ]; then limit+=(-max_len="$FUZZ_MAX_LEN"); fi
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets
out=build/fuzz

seed() {  # seed TARGET NAME CONTENT
  mkdir -p "$out/corpus/$1"
  printf '%b' "$3" > "$out/corpus/$1/$2"
}
seed pictures n1 '@N10.2\n1234.5'
seed pictures n2 '@N-$12`2B\n-5'
seed pictures n3 '@N(10.2)\n(1,234.50)'
seed pictures e1 '@E12.3\n-0.000123'
seed pictures d1 '@D6.\n74079'
seed pictures d2 '@D02<30\n12/31/99'
seed pictures d4 '@D4\n74200'
seed pictures t1 '@T3\n4710001'
seed pictures p1 '@P###-##-####P\n123456789'
seed pictures k1 '@K^_@?#<|\\!K\nAb1'
seed pictures s1 '@S5\n1.5e3'
seed environment_file e1 'ZELCOLSEQ=aAbB\nZELMONTH=Januar,Februar,Maerz\n'
seed environment_file e2 'ZELCASE="\xc0\xc1","\xe0\xe1"\nZELAMPM=vm,nm\nZELMSG37=Datei nicht offen\n'
seed environment_file e3 'ZELDIGRAPH=\xdfss\nZELBUTTON=Ja,Nein\nZELCHARSET=OEM\nX=<65><66><<\x1a'
seed expression x1 "UPPER(PEO:LastName) = 'SMITH' AND PEO:Id >= 10"
seed expression x2 "SUB(PEO:LastName,1,2) & FORMAT(Amount,@N-12.2) & DATE(2,29,2000)"
seed expression x3 "INSTRING('mi',PEO:LastName,1,1) OR MATCH(PEO:LastName,'^S[a-z]*h\$',1)"
seed expression x4 "CHOOSE(PEO:Id % 3 + 1,'a','b','c') & INT(-7.5) & ROUND(2.345,.01) & 1E3 & 0FFh"
seed delimited_reader c1 '\n1,"Smith",2.5,12.34,1/5/2004,7\r\n2,"O""Neil",-1,0,,255\r\n'
seed delimited_reader c2 '/COMMA=59 /QUOTE=39 /ENDOFRECORD=1,10\n1;'"'"'a;b'"'"';3;4;5;6\n'
seed delimited_reader c3 '/FIELDDELIMITER=1,9 /ALWAYSQUOTE=on\n1\t"x"\t\t\t\t\n'
seed import_line l1 '\x041,"Ann",ab,"x",1.25,2.5,-3,7,1,2\n2,"O""Neil",,"",-0.5,1e3,0,255,0,4294967295\r\n'
seed import_line l2 '\x00"ID";"NAME";"CODE";"TAG";"PRICE";"WEIGHT";"COUNT";"FLAG";"PAIR";"PAIR";""\r\n"3";"a;b";"c";"d";"9.99";"1";"2";"3";"4";"5";""\r'
seed import_line l3 '\x0e4\t"multi\nline"\tx\ty\t0\t0\t0\t0\t0\t0\n# comment\n\n5\t"open\n'
seed settings_file s1 '[Sectors]\nCount=2\n1=Main\n[Main]\nXPos=10\nYPos=20\nMaximize=0\n'
seed settings_file s2 ';comment\r\n[QBE Query 1]\r\nname=People\r\n\r\n[Empty]\r\n'
mkdir -p "$out/corpus/store_file"
"$out/tests/fuzz/store_file_seeds" "$out/corpus/store_file"
mkdir -p "$out/corpus/page_file"
"$out/tests/fuzz/page_file_seeds" "$out/corpus/page_file" >/dev/null

# Runs one target; prints its summary line, and the report of a finding.
fuzz_one() {
  local target=$1 name
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "$out/corpus/$name" "$out/findings/$name"
  if "$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$out/findings/$name/" "$out/corpus/$name" 2> "$out/findings/$name.log"; then
    echo "fuzz $name: $(grep -E '^#[0-9]+.*DONE|^Done ' "$out/findings/$name.log" | tail -1)"
  else
    echo "fuzz $name: FINDING, see $out/findings/$name"; tail -40 "$out/findings/$name.log"
    return 1
  fi
}

# The targets run side by side, FUZZ_JOBS at a time.
status=0
pids=()
for target in "$out"/tests/fuzz/fuzz_*; do
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" ${target##*/fuzz_} "* ]]; then continue; fi
  fuzz_one "$target" & pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
