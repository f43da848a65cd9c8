#!/usr/bin/env python3
"""Reads what the workbook writer and the export wrote, with outside readers,
and prints it one item a line for the tests to compare.

  read_back.py workbook FILE.xls   the records by the names xlrd gives their
                                   types; fonts, formats, cells, widths,
                                   heights, page breaks (xlrd); and each
                                   formula's tokens decompiled by xlrd
  read_back.py delimited FILE.csv  each row as a JSON list (csv module, ';')
  read_back.py grid FILE.xls       each worksheet row as a JSON list of its
                                   cells' values (xlrd), empty rows included
  read_back.py check               exits 0 when xlrd can be imported
"""
import csv
import json
import os
import struct
import sys


def raw_records(path):
    """(type, data) of every record of the stream, in file order."""
    data = open(path, "rb").read()
    at = 0
    while at + 4 <= len(data):
        kind, length = struct.unpack_from("<HH", data, at)
        yield kind, data[at + 4:at + 4 + length]
        at += 4 + length


def formula_records(path):
    """(row, col, tokens) of every FORMULA record."""
    for kind, body in raw_records(path):
        if kind == 0x0006:
            row, col = struct.unpack_from("<HH", body)
            token_length = body[16]
            yield row, col, body[17:17 + token_length]


def dump_workbook(path):
    import xlrd
    import xlrd.biffh
    import xlrd.formula
    quiet = open(os.devnull, "w")
    book = xlrd.open_workbook(path, formatting_info=True, logfile=quiet)
    # Every record under the name the reader knows its type by, with its data
    # (for the records the reader does not interpret).
    for kind, body in raw_records(path):
        name = xlrd.biffh.biff_rec_name_dict.get(kind, "unknown 0x%04x" % kind)
        print("record", name, body.hex())
    print("version", book.biff_version, "encoding", book.encoding)
    for font in book.font_list:
        print("font", font.font_index, repr(font.name), "height", font.height,
              "bold", font.bold, "italic", font.italic,
              "underline", font.underlined, "strike", font.struck_out)
    for key in sorted(book.format_map):
        print("format", key, book.format_map[key].format_str)
    sheet = book.sheet_by_index(0)
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            cell = sheet.cell(row, col)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            value = cell.value if cell.ctype == xlrd.XL_CELL_TEXT else repr(cell.value)
            print("cell", row, col, xlrd.sheet.ctype_text[cell.ctype], value,
                  "font", xf.font_index, "format", xf.format_key,
                  "align", xf.alignment.hor_align)
    for col in sorted(sheet.colinfo_map):
        print("width", col, sheet.colinfo_map[col].width)
    for row in sorted(sheet.rowinfo_map):
        print("height", row, sheet.rowinfo_map[row].height)
    for row, _, _ in sheet.horizontal_page_breaks:
        print("break", row)
    for row, col, tokens in formula_records(path):
        # xlrd reads the sum attribute token with its later three-byte size.
        text = xlrd.formula.decompile_formula(
            book, tokens + b"\0", len(tokens), xlrd.formula.FMLA_TYPE_CELL,
            browx=row, bcolx=col)
        print("formula", row, col, text)


def dump_grid(path):
    import xlrd
    sheet = xlrd.open_workbook(path, logfile=open(os.devnull, "w")).sheet_by_index(0)
    for row in range(sheet.nrows):
        print(json.dumps([str(value) for value in sheet.row_values(row)], ensure_ascii=False))


def dump_delimited(path):
    with open(path, newline="", encoding="cp1252") as lines:
        for row in csv.reader(lines, delimiter=";"):
            print(json.dumps(row, ensure_ascii=False))


def main():
    if sys.argv[1] == "check":
        import xlrd  # noqa: F401
        return
    mode, path = sys.argv[1], sys.argv[2]
    {"workbook": dump_workbook, "grid": dump_grid, "delimited": dump_delimited}[mode](path)


if __name__ == "__main__":
    main()
