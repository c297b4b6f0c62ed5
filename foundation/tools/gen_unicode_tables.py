#!/usr/bin/env python3
"""Generates foundation/UnicodeTables.cpp and engine/text/layout/LineBreakTable.cpp from the
Unicode 13.0 character database.

The data comes from two npm packages that `LORIMO_UNICODE_DATA=1 bash scripts/install-deps.sh`
installs into third_party/unicode-data (kept out of git and out of the normal build):

  @unicode/unicode-13.0.0                    case mappings, blocks, Extended_Pictographic,
                                             Line_Break
  unicode-property-value-aliases-ecmascript  ISO 15924 codes of the script names

The packages ship JavaScript modules, so a short Node.js program reads them and hands the
values over as JSON; everything else happens here.

  gen_unicode_tables.py            rewrite the committed table files
  gen_unicode_tables.py --check    exit 1 when a committed file differs from what the data gives
                                   (exit 77 when the data is not installed, unless
                                   LORIMO_UNICODE_DATA=1 asks for it, as CI does: then exit 1)
"""

import argparse
import json
import os
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_DATA = os.path.join(REPO, "third_party", "unicode-data", "node_modules")
DEFAULT_OUTPUT = os.path.join(REPO, "foundation", "UnicodeTables.cpp")
LINE_BREAK_OUTPUT = os.path.join(REPO, "engine", "text", "layout", "LineBreakTable.cpp")
UCD_PACKAGE = "@unicode/unicode-13.0.0"
ALIAS_PACKAGE = "unicode-property-value-aliases-ecmascript"

# Exit code that CTest reads as "skipped".
SKIP = 77

DUMP_PROGRAM = r"""
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
const dataDir = process.argv[1];
const ucd = (p) => import(pathToFileURL(path.join(dataDir, '%(ucd)s', p)).href).then((m) => m.default);
const require = createRequire(path.join(dataDir, 'x.js'));
const aliases = require('%(alias)s');

const index = await ucd('index.mjs');
const blocks = [];
for (const name of index.Block) {
  const ranges = await ucd(`Block/${name}/ranges.mjs`);
  blocks.push({ name, ranges: ranges.map((r) => [r.begin, r.end - 1]) });
}
const simple = [...(await ucd('Simple_Case_Mapping/Uppercase/code-points.mjs')).entries()];
const special = [...(await ucd('Special_Casing/Uppercase/code-points.mjs')).entries()];
const pictographic = (await ucd('Binary_Property/Extended_Pictographic/ranges.mjs'))
  .map((r) => [r.begin, r.end - 1]);
const scripts = [...aliases.get('Script').entries()];
const lineBreak = [];
for (const name of index.Line_Break) {
  const ranges = await ucd(`Line_Break/${name}/ranges.mjs`);
  lineBreak.push({ name, ranges: ranges.map((r) => [r.begin, r.end - 1]) });
}
process.stdout.write(JSON.stringify({ blocks, simple, special, pictographic, scripts, lineBreak }));
""" % {"ucd": UCD_PACKAGE, "alias": ALIAS_PACKAGE}

# Block names that name their script by another word than the script's property value name.
# CJK blocks are written in Han, the Kana blocks hold katakana and hiragana (Katakana's code
# comes first in ISO 15924), the Kangxi radicals are Han characters, and the hieroglyph format
# controls belong to the Egyptian hieroglyphs.
EXTRA_SCRIPT_WORDS = {
    ("cjk",): "Hani",
    ("kana",): "Kana",
    ("kangxi",): "Hani",
    ("egyptian", "hieroglyph"): "Egyp",
}

# Script values that are not the script of any one writing system.
NOT_A_SCRIPT = {"Common", "Inherited", "Unknown", "Katakana_Or_Hiragana"}

# The last blocks (tags, variation selectors, supplementary private use) carry no script.
BLOCKS_WITHOUT_SCRIPT = {
    "Tags",
    "Variation_Selectors_Supplement",
    "Supplementary_Private_Use_Area_A",
    "Supplementary_Private_Use_Area_B",
}


# Line_Break values (long names) to the classes of the text layout's pair-table line breaker
# (engine/text/layout/LineBreaks.h). The breaker has no slot for some values; they take the class
# that UAX #14 resolves them to or that behaves alike: ambiguous, complex-context and unassigned
# characters break as letters, conditional Japanese starters as ideographs, emoji bases as
# ideographs, emoji modifiers and the zero-width joiner as combining marks.
LINE_BREAK_CLASSES = {
    "Open_Punctuation": "OP", "Close_Punctuation": "CL", "Close_Parenthesis": "CP",
    "Quotation": "QU", "Glue": "GL", "Nonstarter": "NS", "Exclamation": "EX",
    "Break_Symbols": "SY", "Infix_Numeric": "IS", "Prefix_Numeric": "PR",
    "Postfix_Numeric": "PO", "Numeric": "NU", "Alphabetic": "AL", "Hebrew_Letter": "HL",
    "Ideographic": "ID", "Inseparable": "IN", "Hyphen": "HY", "Break_After": "BA",
    "Break_Before": "BB", "Break_Both": "B2", "ZWSpace": "ZW", "Combining_Mark": "CM",
    "Word_Joiner": "WJ", "H2": "H2", "H3": "H3", "JL": "JL", "JV": "JV", "JT": "JT",
    "Regional_Indicator": "RI", "Space": "SP", "Line_Feed": "LF", "Mandatory_Break": "BK",
    "Carriage_Return": "CR", "Next_Line": "NL", "Surrogate": "SG", "Contingent_Break": "CB",
    "Ambiguous": "AL", "Complex_Context": "AL", "Unknown": "AL",
    "Conditional_Japanese_Starter": "ID", "E_Base": "ID", "E_Modifier": "CM", "ZWJ": "CM",
}

# The last code point the breaker's table covers; anything above it is AL.
LINE_BREAK_LAST = 0x10FFFD


def load(data_dir):
    result = subprocess.run(
        ["node", "--input-type=module", "-e", DUMP_PROGRAM, data_dir],
        check=True, capture_output=True, text=True)
    return json.loads(result.stdout)


def script_codes(pairs):
    """Maps the words of each script's long name to its ISO 15924 code."""
    by_name = {}
    for short, long_name in pairs:
        if long_name in NOT_A_SCRIPT or len(short) != 4 or short.startswith("Q"):
            continue
        by_name.setdefault(long_name, short)
    words = {tuple(name.lower().split("_")): code for name, code in by_name.items()}
    words.update(EXTRA_SCRIPT_WORDS)
    return words


def block_script(name, words):
    """The script a block is named after: the script name found earliest among the block
    name's words (the longest one when two start at the same word), "Zzzz" when none is."""
    block_words = name.lower().split("_")
    best = None
    for start in range(len(block_words)):
        for script_words, code in words.items():
            if tuple(block_words[start:start + len(script_words)]) == script_words:
                key = (start, -len(script_words))
                if best is None or key < best[0]:
                    best = (key, code)
        if best is not None:
            break
    return best[1] if best else "Zzzz"


def build(data):
    blocks = []
    for block in data["blocks"]:
        ranges = block["ranges"]
        if len(ranges) != 1:
            raise SystemExit(f"block {block['name']} is not one range")
        blocks.append((ranges[0][0], ranges[0][1], block["name"]))
    blocks.sort()

    if {name for _, _, name in blocks[-len(BLOCKS_WITHOUT_SCRIPT):]} != BLOCKS_WITHOUT_SCRIPT:
        raise SystemExit("the blocks without a script are not the last ones")
    words = script_codes(data["scripts"])
    block_scripts = [block_script(name, words)
                     for _, _, name in blocks[:-len(BLOCKS_WITHOUT_SCRIPT)]]

    simple = sorted((cp, upper) for cp, upper in data["simple"])
    # An entry that maps a code point to itself (U+0130) changes nothing and is left out.
    special = sorted((cp, list(upper)) for cp, upper in data["special"] if upper != [cp])
    for cp, upper in special:
        if cp > 0xFFFF or not 1 <= len(upper) <= 4:
            raise SystemExit(f"special mapping of U+{cp:04X} does not fit the table")
    pictographic = sorted(tuple(r) for r in data["pictographic"])
    return blocks, block_scripts, simple, special, pictographic


def build_line_break(data):
    """Ranges (last code point, class) covering U+0000 to LINE_BREAK_LAST, neighbours of one
    class merged."""
    ranges = []
    for value in data["lineBreak"]:
        if value["name"] not in LINE_BREAK_CLASSES:
            raise SystemExit(f"Line_Break value {value['name']} has no class")
        cls = LINE_BREAK_CLASSES[value["name"]]
        ranges.extend((first, last, cls) for first, last in value["ranges"])
    ranges.sort()
    table = []
    expected = 0
    for first, last, cls in ranges:
        if first != expected:
            raise SystemExit(f"Line_Break data does not cover U+{expected:04X}")
        expected = last + 1
        last = min(last, LINE_BREAK_LAST)
        if first > LINE_BREAK_LAST:
            break
        if table and table[-1][1] == cls:
            table[-1] = (last, cls)
        else:
            table.append((last, cls))
    if table[-1][0] != LINE_BREAK_LAST:
        raise SystemExit("Line_Break data ends early")
    return table


def render_line_break(table):
    out = []
    w = out.append
    w("// Generated by foundation/tools/gen_unicode_tables.py from the Line_Break property of the")
    w("// Unicode 13.0 character database. Do not edit: change the generator and run it again.")
    w("")
    w('#include "engine/text/layout/LineBreakTable.h"')
    w("")
    w("namespace lorimo::line_break_table {")
    w("namespace {")
    w("")
    w("constexpr int32_t OP = 0, CL = 1, CP = 2, QU = 3, GL = 4, NS = 5, EX = 6, SY = 7, IS = 8,")
    w("                  PR = 9, PO = 10, NU = 11, AL = 12, HL = 13, ID = 14, IN = 15, HY = 16,")
    w("                  BA = 17, BB = 18, B2 = 19, ZW = 20, CM = 21, WJ = 22, H2 = 23, H3 = 24,")
    w("                  JL = 25, JV = 26, JT = 27, RI = 28, SP = 100, LF = 201, BK = 202, CR = 203,")
    w("                  NL = 204, SG = 205, CB = 206;")
    w("")
    w("const uint32_t kLasts[] = {")
    for i in range(0, len(table), 8):
        w("    " + " ".join(f"0x{last:X}," for last, _ in table[i:i + 8]))
    w("};")
    w("")
    w("const int32_t kClasses[] = {")
    for i in range(0, len(table), 12):
        w("    " + " ".join(f"{cls}," for _, cls in table[i:i + 12]))
    w("};")
    w("")
    w("static_assert(sizeof(kLasts) / sizeof(kLasts[0]) == sizeof(kClasses) / sizeof(kClasses[0]));")
    w("")
    w("}  // namespace")
    w("")
    w("std::span<const uint32_t> RangeLasts() { return kLasts; }")
    w("std::span<const int32_t> RangeClasses() { return kClasses; }")
    w("")
    w("}  // namespace lorimo::line_break_table")
    return "\n".join(out) + "\n"


def render(blocks, block_scripts, simple, special, pictographic):
    out = []
    w = out.append
    w("// Generated by foundation/tools/gen_unicode_tables.py from the Unicode 13.0 character")
    w("// database. Do not edit: change the generator and run it again.")
    w("")
    w('#include "foundation/UnicodeTables.h"')
    w("")
    w("namespace lorimo::unicode_tables {")
    w("namespace {")
    w("")
    w("constexpr uint32_t T(const char (&s)[5]) {")
    w("    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |")
    w("           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));")
    w("}")
    w("")
    w("const SimpleUpperCase kSimpleUpperCase[] = {")
    for cp, upper in simple:
        w(f"    {{0x{cp:X}, 0x{upper:X}}},")
    w("};")
    w("")
    w("const SpecialUpperCase kSpecialUpperCase[] = {")
    for cp, upper in special:
        padded = upper + [0] * (4 - len(upper))
        w(f"    {{0x{cp:X}, {{{', '.join(f'0x{u:X}' for u in padded)}}}}},")
    w("};")
    w("")
    w("const UnicodeBlock kBlocks[] = {")
    for number, (first, last, name) in enumerate(blocks, start=1):
        w(f"    {{0x{first:X}, 0x{last:X}, {number}}},  // {name}")
    w("};")
    w("")
    w("// Indexed by block number - 1.")
    w("const uint32_t kBlockScripts[] = {")
    for number, code in enumerate(block_scripts, start=1):
        w(f'    T("{code}"),  // {number} {blocks[number - 1][2]}')
    w("};")
    w("")
    w("const CodePointRange kExtendedPictographic[] = {")
    for first, last in pictographic:
        w(f"    {{0x{first:X}, 0x{last:X}}},")
    w("};")
    w("")
    w("}  // namespace")
    w("")
    w("std::span<const SimpleUpperCase> SimpleUpperCaseMappings() { return kSimpleUpperCase; }")
    w("std::span<const SpecialUpperCase> SpecialUpperCaseMappings() { return kSpecialUpperCase; }")
    w("std::span<const UnicodeBlock> Blocks() { return kBlocks; }")
    w("std::span<const uint32_t> BlockScripts() { return kBlockScripts; }")
    w("std::span<const CodePointRange> ExtendedPictographicRanges() { return kExtendedPictographic; }")
    w("")
    w("}  // namespace lorimo::unicode_tables")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=DEFAULT_DATA, help="node_modules folder with the data")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--line-break-output", default=LINE_BREAK_OUTPUT)
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed file instead of writing it")
    args = parser.parse_args()

    if not os.path.isdir(os.path.join(args.data, UCD_PACKAGE)):
        print(f"gen_unicode_tables: no Unicode data in {args.data}; install it with "
              "LORIMO_UNICODE_DATA=1 bash scripts/install-deps.sh", file=sys.stderr)
        required = os.environ.get("LORIMO_UNICODE_DATA") == "1"
        return SKIP if args.check and not required else 1

    data = load(args.data)
    outputs = [(args.output, render(*build(data))),
               (args.line_break_output, render_line_break(build_line_break(data)))]
    if args.check:
        for path, text in outputs:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    print(f"gen_unicode_tables: {path} differs from the generator's output",
                          file=sys.stderr)
                    return 1
        print("gen_unicode_tables: tables match the Unicode data")
        return 0
    for path, text in outputs:
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
