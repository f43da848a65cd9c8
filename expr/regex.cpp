/*
 * Finds the leftmost match of a pattern by running all candidate matches side by side over the
 * text. PatternParser turns the pattern into a tree, EmitNode flattens the tree into instructions,
 * and Program::Search steps a list of threads through them one character at a time. The order of a
 * list is the priority of its threads, and the split instructions, AddThread and the early stop in
 * Search all depend on it. The scratch lists belong to the Program, so two threads must not search
 * one compiled pattern at once; RegexPosition keeps its own per thread.
 */
#include "expr/regex.h"

#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "text/locale.h"

namespace norvane::views {

namespace {

constexpr int kMaxGroups = 9;
// Longer patterns do not compile: the search costs text length times
// pattern length, and patterns come from users.
constexpr std::size_t kMaxPatternLength = 4096;

enum class Op : std::uint8_t { kChar, kAny, kSet, kStart, kEnd, kSplit, kJump, kMatch };

struct Instruction {
  Op op;
  unsigned char c = 0;  // kChar
  int x = 0;            // kSet: set index; kSplit, kJump: first target
  int y = 0;            // kSplit: second target (lower priority)
};

// The pattern as a tree, before it is emitted as instructions.
struct PatternNode {
  enum Kind { kChar, kAny, kSet, kStart, kEnd, kSequence, kAlternatives, kStar, kPlus, kOptional };
  explicit PatternNode(Kind node_kind) : kind(node_kind) {}
  Kind kind;
  unsigned char c = 0;
  int set = 0;
  std::vector<PatternNode> children;
};

// Recursive descent: Alternatives calls Sequence, Sequence calls Atom, and Atom calls Alternatives
// again for a group. Each leaves pos_ after what it consumed, and a nullopt at any depth fails the
// whole pattern.
class PatternParser {
 public:
  PatternParser(std::string_view pattern, std::vector<std::bitset<256>>& sets)
      : pattern_(pattern), sets_(sets) {}

  std::optional<PatternNode> Parse() {
    std::optional<PatternNode> root = Alternatives();
    // A stray } ends the top-level sequence early, so leftover input means the pattern is
    // unbalanced.
    if (!root || pos_ != pattern_.size()) return std::nullopt;
    return root;
  }

 private:
  bool AtEnd() const { return pos_ >= pattern_.size(); }
  char Peek() const { return pattern_[pos_]; }
  static bool IsRepetition(char c) { return c == '*' || c == '+' || c == '?'; }

  std::optional<PatternNode> Alternatives() {
    PatternNode node(PatternNode::kAlternatives);
    while (true) {
      std::optional<PatternNode> sequence = Sequence();
      if (!sequence) return std::nullopt;
      node.children.push_back(std::move(*sequence));
      if (AtEnd() || Peek() != '|') break;
      ++pos_;
    }
    if (node.children.size() == 1) return std::move(node.children[0]);
    return node;
  }

  std::optional<PatternNode> Sequence() {
    PatternNode node(PatternNode::kSequence);
    while (!AtEnd() && Peek() != '|' && Peek() != '}') {
      if (IsRepetition(Peek())) return std::nullopt;  // nothing to repeat
      std::optional<PatternNode> atom = Atom();
      if (!atom) return std::nullopt;
      if (!AtEnd() && IsRepetition(Peek())) {
        const char repetition = pattern_[pos_++];
        if (!AtEnd() && IsRepetition(Peek())) return std::nullopt;
        PatternNode repeated(repetition == '*'   ? PatternNode::kStar
                             : repetition == '+' ? PatternNode::kPlus
                                                 : PatternNode::kOptional);
        repeated.children.push_back(std::move(*atom));
        atom = std::move(repeated);
      }
      node.children.push_back(std::move(*atom));
    }
    return node;
  }

  std::optional<PatternNode> Atom() {
    const char c = pattern_[pos_++];
    switch (c) {
      case '^': return PatternNode(PatternNode::kStart);
      case '$': return PatternNode(PatternNode::kEnd);
      case '.': return PatternNode(PatternNode::kAny);
      case '[': return Set();
      case '\\':
        if (AtEnd()) return std::nullopt;
        return Literal(pattern_[pos_++]);
      case '{': {
        // The count is never lowered, so it limits the groups in the whole pattern and with them
        // the depth of the recursion.
        if (++groups_ > kMaxGroups) return std::nullopt;
        std::optional<PatternNode> inner = Alternatives();
        if (!inner || AtEnd() || Peek() != '}') return std::nullopt;
        ++pos_;
        return inner;
      }
      default:
        return Literal(c);
    }
  }

  static PatternNode Literal(char c) {
    PatternNode node(PatternNode::kChar);
    node.c = static_cast<unsigned char>(c);
    return node;
  }

  std::optional<PatternNode> Set() {
    std::bitset<256> members;
    bool negate = false;
    if (!AtEnd() && (Peek() == '^' || Peek() == '~')) {
      negate = true;
      ++pos_;
    }
    bool first = true;
    while (true) {
      if (AtEnd()) return std::nullopt;
      char c = pattern_[pos_++];
      if (c == ']' && !first) break;
      first = false;
      if (c == '\\') {
        if (AtEnd()) return std::nullopt;
        c = pattern_[pos_++];
      }
      const auto low = static_cast<unsigned char>(c);
      // The - forms a range only with a character other than ] after it, so the - in `[a-]` is a
      // plain member.
      if (pos_ + 1 < pattern_.size() && Peek() == '-' && pattern_[pos_ + 1] != ']') {
        const auto high = static_cast<unsigned char>(pattern_[pos_ + 1]);
        pos_ += 2;
        if (high < low) return std::nullopt;
        // The counter is an int because an unsigned char would wrap from 255 to 0 and never pass a
        // high of 255.
        for (int member = low; member <= high; ++member) members.set(member);
      } else {
        members.set(low);
      }
    }
    if (negate) members.flip();
    PatternNode node(PatternNode::kSet);
    node.set = static_cast<int>(sets_.size());
    sets_.push_back(members);
    return node;
  }

  std::string_view pattern_;
  std::vector<std::bitset<256>>& sets_;
  std::size_t pos_ = 0;
  int groups_ = 0;
};

}  // namespace

struct CompiledRegex::Program {
  std::vector<Instruction> code;
  std::vector<std::bitset<256>> sets;
  bool ignore_case = false;

  struct Thread {
    int pc;
    std::size_t start;
  };
  // Simulation state, kept to avoid allocating on every search.
  mutable std::vector<Thread> current, next;
  mutable std::vector<std::size_t> seen;  // generation in which each pc was added
  mutable std::vector<int> pending;

  int Emit(Instruction instruction) {
    code.push_back(instruction);
    return static_cast<int>(code.size()) - 1;
  }

  // Forward targets are unknown until the body is emitted, so they are patched in afterwards. This
  // goes through the index, not a reference, because the code vector may have moved its elements
  // in between.
  void EmitNode(const PatternNode& node) {
    switch (node.kind) {
      case PatternNode::kChar: Emit({Op::kChar, node.c}); break;
      case PatternNode::kAny: Emit({Op::kAny}); break;
      case PatternNode::kSet: Emit({Op::kSet, 0, node.set}); break;
      case PatternNode::kStart: Emit({Op::kStart}); break;
      case PatternNode::kEnd: Emit({Op::kEnd}); break;
      case PatternNode::kSequence:
        for (const PatternNode& child : node.children) EmitNode(child);
        break;
      // `a|b` becomes 0: split 1, 3; 1: char a; 2: jump 4; 3: char b; 4: whatever follows. The
      // last alternative needs neither split nor jump.
      case PatternNode::kAlternatives: {
        std::vector<int> jumps;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          const bool last = i + 1 == node.children.size();
          const int split = last ? -1 : Emit({Op::kSplit});
          if (!last) code[split].x = split + 1;
          EmitNode(node.children[i]);
          if (!last) {
            jumps.push_back(Emit({Op::kJump}));
            code[split].y = static_cast<int>(code.size());
          }
        }
        for (int jump : jumps) code[jump].x = static_cast<int>(code.size());
        break;
      }
      // `a*` becomes 0: split 1, 3; 1: char a; 2: jump 0. The body is the first target, so
      // repeating has priority over leaving.
      case PatternNode::kStar: {
        const int split = Emit({Op::kSplit});
        EmitNode(node.children[0]);
        Emit({Op::kJump, 0, split});
        code[split].x = split + 1;
        code[split].y = static_cast<int>(code.size());
        break;
      }
      case PatternNode::kPlus: {
        const int body = static_cast<int>(code.size());
        EmitNode(node.children[0]);
        const int split = Emit({Op::kSplit, 0, body});
        code[split].y = split + 1;
        break;
      }
      case PatternNode::kOptional: {
        const int split = Emit({Op::kSplit});
        EmitNode(node.children[0]);
        code[split].x = split + 1;
        code[split].y = static_cast<int>(code.size());
        break;
      }
    }
  }

  bool Matches(const Instruction& instruction, unsigned char c) const {
    switch (instruction.op) {
      case Op::kAny:
        return true;
      case Op::kChar:
        return instruction.c == c || (ignore_case && ToUpper(instruction.c) == ToUpper(c));
      // Only kSet gets here: Search handles kMatch itself, and AddThread never lists the other
      // operations.
      default: {
        const std::bitset<256>& set = sets[instruction.x];
        return set[c] || (ignore_case && (set[ToUpper(c)] || set[ToLower(c)]));
      }
    }
  }

  // Adds the thread at `pc` and everything reachable from it without
  // consuming a character, in priority order.
  void AddThread(std::vector<Thread>& list, int pc, std::size_t start, std::size_t position,
                 std::size_t text_size, std::size_t generation) const {
    pending.clear();
    pending.push_back(pc);
    while (!pending.empty()) {
      const int at = pending.back();
      pending.pop_back();
      // The first arrival at an instruction wins, as it has the higher priority. This also ends
      // the loop of a repetition whose body can match nothing, such as `{a*}*`, and keeps a list
      // no longer than the code.
      if (seen[at] == generation) continue;
      seen[at] = generation;
      const Instruction& instruction = code[at];
      switch (instruction.op) {
        case Op::kJump:
          pending.push_back(instruction.x);
          break;
        case Op::kSplit:
          // The stack is last in, first out, so y goes in first and x is explored before it.
          pending.push_back(instruction.y);
          pending.push_back(instruction.x);
          break;
        case Op::kStart:
          if (position == 0) pending.push_back(at + 1);
          break;
        case Op::kEnd:
          if (position == text_size) pending.push_back(at + 1);
          break;
        default:
          list.push_back({at, start});
      }
    }
  }

  std::int32_t Search(std::string_view text) const {
    current.clear();
    next.clear();
    seen.assign(code.size(), 0);
    std::size_t generation = 1;
    std::optional<std::size_t> best;
    // The position after the last character is visited too, since a match that ends with the text
    // is only seen there.
    for (std::size_t position = 0; position <= text.size(); ++position, ++generation) {
      // A start at this position joins behind the threads carried over, under the same generation
      // they were added with. An instruction held by an earlier start is therefore not listed
      // again, and the earlier start keeps its priority. After a first match no new start could be
      // further left.
      if (!best) AddThread(current, 0, position, position, text.size(), generation);
      if (current.empty()) break;
      next.clear();
      for (const Thread& thread : current) {
        const Instruction& instruction = code[thread.pc];
        if (instruction.op == Op::kMatch) {
          // A thread ahead of this one may still match later from an earlier start, so the best
          // start can move left.
          if (!best || thread.start < *best) best = thread.start;
          break;  // threads after this one have lower priority
        }
        if (position < text.size() && Matches(instruction, static_cast<unsigned char>(text[position]))) {
          AddThread(next, thread.pc + 1, thread.start, position + 1, text.size(), generation + 1);
        }
      }
      current.swap(next);
    }
    // Offset 0 becomes position 1, which leaves 0 free for no match.
    return best ? static_cast<std::int32_t>(*best + 1) : 0;
  }
};

CompiledRegex::CompiledRegex(std::unique_ptr<Program> program) : program_(std::move(program)) {}
CompiledRegex::~CompiledRegex() = default;

std::unique_ptr<CompiledRegex> CompiledRegex::Compile(std::string_view pattern, bool ignore_case) {
  if (pattern.size() > kMaxPatternLength) return nullptr;
  auto program = std::make_unique<Program>();
  std::optional<PatternNode> root = PatternParser(pattern, program->sets).Parse();
  if (!root) return nullptr;
  program->ignore_case = ignore_case;
  program->EmitNode(*root);
  // Targets patched by EmitNode may point one past the last instruction emitted; kMatch fills that
  // place.
  program->Emit({Op::kMatch});
  return std::unique_ptr<CompiledRegex>(new CompiledRegex(std::move(program)));
}

std::int32_t CompiledRegex::Search(std::string_view text) const { return program_->Search(text); }

std::int32_t RegexPosition(std::string_view text, std::string_view pattern, bool ignore_case) {
  struct Cache {
    std::string pattern;
    bool ignore_case = false;
    // Tells an unused cache from one holding the empty pattern, which would otherwise compare
    // equal.
    bool valid = false;
    std::unique_ptr<CompiledRegex> regex;
  };
  thread_local Cache cache;
  if (!cache.valid || cache.pattern != pattern || cache.ignore_case != ignore_case) {
    cache.pattern = std::string(pattern);
    cache.ignore_case = ignore_case;
    // A pattern that fails to compile is cached as well, as a null regex, so repeating it does not
    // parse it again.
    cache.regex = CompiledRegex::Compile(pattern, ignore_case);
    cache.valid = true;
  }
  return cache.regex ? cache.regex->Search(text) : 0;
}

}  // namespace norvane::views
