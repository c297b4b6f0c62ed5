#!/usr/bin/env python3
"""Writes small TrueType fonts with particular tables for the font tests.

Every font maps U+0020 to an empty "space" glyph, "A" to a square from (100, 0) to (500, 700) and
"B" to a triangle, at 1000 units per em; they differ in their vertical metrics and in which of the
OS/2, 'kern' and GPOS tables they carry:

  no_os2.ttf          no OS/2 table, descender -410, no underline values in 'post'
  descender_411.ttf   OS/2 without the typographic-metrics flag, descender -411, no underline
                      or strikeout values
  typo_metrics.ttf    OS/2 with the typographic-metrics flag (fsSelection bit 7) set
  zero_ascender.ttf   hhea ascender 0 with an OS/2 table whose flag is clear
  kern_only.ttf       a 'kern' table and no GPOS
  kern_gpos.ttf       a 'kern' table and a GPOS table
  bitmap_strike.ttf   a 1-bit bitmap strike at 10 pixels per em for "A" (20 by 20 pixels, 3 bytes
                      a row), besides its outline

fixed_advance.ttf is written apart, for exact layout arithmetic: 1024 units per em, every glyph
(.notdef and space included) advances 512 units and inks (64, 0) to (448, 640), except the "fi"
ligature (advance 768) and the combining acute U+0301 (a mark, advance 0). It maps space, ASCII
letters, digits, ". ? ! -" and the Hebrew letters U+05D0 to U+05EA; ascender 768, descender -256,
line gap 128, underline at -128 (thickness 64), strikeout at 256 (size 64).

Usage: make_test_fonts.py --out DIR      write the fonts into DIR
       make_test_fonts.py --check DIR    exit 1 unless the fonts in DIR are what this script writes
"""

import argparse
import io
import os
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

# A fixed time stamp (2020-01-01 in seconds since 1904), so that the output is reproducible.
TIMESTAMP = 3660681600


def square():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def triangle():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((300, 600))
    pen.lineTo((550, 0))
    pen.closePath()
    return pen.glyph()


def line_metrics(direction):
    values = dict(ascender=8, descender=-2, widthMax=20, caretSlopeNumerator=0, caretSlopeDenominator=0,
                  caretOffset=0, minOriginSB=0, minAdvanceSB=0, maxBeforeBL=8, minAfterBL=-2, pad1=0, pad2=0)
    fields = "".join('<%s value="%d"/>' % item for item in values.items())
    return '<sbitLineMetrics direction="%s">%s</sbitLineMetrics>' % (direction, fields)


# EBLC and EBDT in fontTools' XML form: one strike holding glyph "A" as a byte-aligned 1-bit image.
STRIKE_XML = """<?xml version="1.0" encoding="UTF-8"?>
<ttFont>
<EBLC>
  <header version="2.0"/>
  <strike index="0">
    <bitmapSizeTable>
      %s %s
      <colorRef value="0"/><startGlyphIndex value="2"/><endGlyphIndex value="2"/>
      <ppemX value="10"/><ppemY value="10"/><bitDepth value="1"/><flags value="1"/>
    </bitmapSizeTable>
    <eblc_index_sub_table_1 imageFormat="1" firstGlyphIndex="2" lastGlyphIndex="2">
      <glyphLoc name="A"/>
    </eblc_index_sub_table_1>
  </strike>
</EBLC>
<EBDT>
  <header version="2.0"/>
  <strikedata index="0">
    <ebdt_bitmap_format_1 name="A">
      <SmallGlyphMetrics>
        <height value="20"/><width value="20"/><BearingX value="0"/><BearingY value="8"/><Advance value="8"/>
      </SmallGlyphMetrics>
      <rawimagedata>%s</rawimagedata>
    </ebdt_bitmap_format_1>
  </strikedata>
</EBDT>
</ttFont>
""" % (line_metrics("hori"), line_metrics("vert"), " ".join(["ff"] * 60))


def build(name, ascent, descent, line_gap, os2=None, underline=(0, 0), kern=False, gpos=False, strike=False):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "space", "A", "B"])
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B"})
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "space": TTGlyphPen(None).glyph(),
                  "A": square(), "B": triangle()})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "space": (250, 0), "A": (600, 100), "B": (600, 50)})
    fb.setupHorizontalHeader(ascent=ascent, descent=descent, lineGap=line_gap)
    fb.setupNameTable({"familyName": "Lorimo Test " + name, "styleName": "Regular"})
    if os2 is not None:
        fb.setupOS2(**os2)
    fb.setupPost(underlinePosition=underline[0], underlineThickness=underline[1])
    head = fb.font["head"]
    head.created = TIMESTAMP
    head.modified = TIMESTAMP
    if kern:
        table = newTable("kern")
        table.version = 0
        subtable = KernTable_format_0()
        subtable.version = 0
        subtable.coverage = 1
        subtable.kernTable = {("A", "B"): -50}
        table.kernTables = [subtable]
        fb.font["kern"] = table
    if gpos:
        addOpenTypeFeaturesFromString(fb.font, "feature kern { pos A B -50; } kern;")
    if strike:
        fb.font.importXML(io.BytesIO(STRIKE_XML.encode("utf-8")))
    fb.font.recalcTimestamp = False
    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def build_fixed_advance():
    codes = [0x20] + list(range(0x21, 0x7F)) + list(range(0x5D0, 0x5EB))
    mapped = [c for c in codes if c == 0x20 or chr(c).isalnum() or chr(c) in ".?!-" or c >= 0x5D0]
    names = {c: ("space" if c == 0x20 else "u%04X" % c) for c in mapped}
    names[ord("f")] = "f"
    names[ord("i")] = "i"
    order = [".notdef"] + [names[c] for c in mapped] + ["f_i", "acutecomb"]
    glyphs = {name: box(64, 0, 448, 640) for name in order}
    glyphs["space"] = TTGlyphPen(None).glyph()
    glyphs["f_i"] = box(64, 0, 704, 640)
    glyphs["acutecomb"] = box(-300, 700, -100, 800)
    metrics = {name: (512, 64) for name in order}
    metrics["space"] = (512, 0)
    metrics["f_i"] = (768, 64)
    metrics["acutecomb"] = (0, -300)
    cmap = {c: names[c] for c in mapped}
    cmap[0x301] = "acutecomb"
    fb = FontBuilder(1024, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=768, descent=-256, lineGap=128)
    fb.setupNameTable({"familyName": "Lorimo Test Fixed", "styleName": "Regular"})
    fb.setupOS2(**os2_table(False, typo=(768, -256, 128), yStrikeoutPosition=256, yStrikeoutSize=64))
    fb.setupPost(underlinePosition=-128, underlineThickness=64)
    head = fb.font["head"]
    head.created = TIMESTAMP
    head.modified = TIMESTAMP
    bases = " ".join(n for n in order if n not in (".notdef", "f_i", "acutecomb"))
    addOpenTypeFeaturesFromString(fb.font, """
        languagesystem DFLT dflt;
        languagesystem latn dflt;
        languagesystem hebr dflt;
        table GDEF { GlyphClassDef [%s], [f_i], [acutecomb], ; } GDEF;
        feature liga { sub f i by f_i; } liga;
        """ % bases)
    fb.font.recalcTimestamp = False
    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def os2_table(typo_flag, typo=(0, 0, 0), **values):
    table = dict(version=4, sTypoAscender=typo[0], sTypoDescender=typo[1], sTypoLineGap=typo[2],
                 usWinAscent=900, usWinDescent=300, fsSelection=0x40 | (0x80 if typo_flag else 0),
                 ySuperscriptXOffset=0, ySuperscriptYOffset=0, ySuperscriptYSize=0,
                 ySubscriptXOffset=0, ySubscriptYOffset=0, ySubscriptYSize=0,
                 yStrikeoutPosition=0, yStrikeoutSize=0)
    table.update(values)
    return table


def fonts():
    plain = os2_table(False, typo=(780, -220, 0))
    return {
        "no_os2.ttf": build("No OS2", 800, -410, 90),
        "descender_411.ttf": build("Descender", 800, -411, 0, os2=os2_table(False, typo=(700, -300, 0))),
        "typo_metrics.ttf": build(
            "Typo", 900, -300, 0, underline=(-120, 60),
            os2=os2_table(True, typo=(700, -250, 50), ySuperscriptXOffset=11, ySuperscriptYOffset=12,
                          ySuperscriptYSize=13, ySubscriptXOffset=14, ySubscriptYOffset=15,
                          ySubscriptYSize=16, yStrikeoutPosition=260, yStrikeoutSize=40)),
        "zero_ascender.ttf": build("Zero", 0, -200, 0, os2=os2_table(False, typo=(820, -180, 40))),
        "kern_only.ttf": build("Kern", 800, -200, 0, os2=plain, underline=(-100, 50), kern=True),
        "kern_gpos.ttf": build("Kern GPOS", 800, -200, 0, os2=plain, underline=(-100, 50), kern=True, gpos=True),
        "bitmap_strike.ttf": build("Strike", 800, -200, 0, os2=plain, strike=True),
        "fixed_advance.ttf": build_fixed_advance(),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out")
    group.add_argument("--check")
    args = parser.parse_args()
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        for name, data in fonts().items():
            with open(os.path.join(args.out, name), "wb") as f:
                f.write(data)
        return 0
    stale = []
    for name, data in fonts().items():
        path = os.path.join(args.check, name)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            stale.append(name)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
