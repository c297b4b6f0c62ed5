#!/usr/bin/env python3
"""Emits the per-type presentation XML writers (namespace lorimo::tinyldom2::xml) from
document.schema. The rules they follow are the templates of ValueWriters.h; what is generated is
the data: each type's fields in table order with their accessors, each constructor's name, level
and sum.

    generate_writer.py --subdir engine/document/writer --out DIR     write the files into DIR/<subdir>
    generate_writer.py --subdir engine/document/writer --check DIR   exit 1 when they are out of date
    generate_writer.py --list                                        print the names of the files

Files:
    WriterDeclarations.h              the field walks, constructor writers and sum writers
    <Family>Writer.cpp                per schema family: the definitions for its types
    ResolvedStyleWriter.cpp           the style properties, each from the block that supplies it
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "schema"))
import schema as sch  # noqa: E402

BANNER = "// Generated from engine/document/schema/document.schema by generate_writer.py; do not edit.\n"


def upper_first(s):
    return s[:1].upper() + s[1:]


def lower_first(s):
    return s[:1].lower() + s[1:]


class WriterGenerator:
    def __init__(self, s: sch.Schema):
        self.s = s

    def walked(self):
        """(class name, schema type, owner text for messages, family) of every type with a walk."""
        out = []
        for r in self.s.records.values():
            out.append((r.name, r, r.schema_name, r.family))
        for su in self.s.sums.values():
            for v in su.constructors:
                out.append((v.name, v, v.schema_name, su.family))
            out.append((su.unknown_name, su, f"an unknown constructor of {su.name}", su.family))
        return out

    # -- WriterDeclarations.h ------------------------------------------------------------------

    def declarations(self):
        lines = [BANNER + "#pragma once",
                 "// The generated writers of every schema type; ValueWriters.h holds the rules they apply.\n",
                 "#include <cstdint>\n#include <vector>\n",
                 '#include "engine/document/Model.h"',
                 '#include "engine/document/writer/Serializer.h"\n',
                 "namespace lorimo::tinyldom2 {\nclass DeferredStyleBlock;\n}\n",
                 "namespace lorimo::tinyldom2::xml {\n",
                 "// The set fields of a value, in table order, from position `counter` on.",
                 ]
        for name, _, _, _ in self.walked():
            lines.append(f"void writeFields(Serializer& s, const {name}& value, "
                         "const std::vector<FieldDescriptor>& table, int32_t& counter);")
        lines.append("\n// A constructor's element and its record.")
        for su in self.s.sums.values():
            lines.append(f"void writeConstructor(Serializer& s, const {su.unknown_name}& value);")
            for v in su.constructors:
                lines.append(f"void writeConstructor(Serializer& s, const {v.name}& value);")
        lines.append("\n// A sum value through its visitor; null fails the write.")
        for su in self.s.sums.values():
            lines.append(f"void writeSumValue(Serializer& s, const {su.name}* value);")
        lines.append("\n// The style properties in table order, each from the block the cascade chose for it.")
        lines.append("void writeResolvedStyleFields(Serializer& s, const DeferredStyleBlock& resolved,")
        lines.append("                              const std::vector<FieldDescriptor>& table, int32_t& counter);")
        lines.append("\n}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(lines) + "\n"

    def resolved_style_source(self):
        block = self.s.records["StyleBlock"]
        out = [BANNER + '#include "engine/document/StyleIndex.h"',
               '#include "engine/document/writer/ValueWriters.h"\n',
               "namespace lorimo::tinyldom2::xml {\n",
               "void writeResolvedStyleFields(Serializer& s, const DeferredStyleBlock& resolved,",
               "                              const std::vector<FieldDescriptor>& table, int32_t& counter)\n{",
               f'    static const char* const owner = "{block.schema_name}";']
        for i, d in enumerate(self.s.descriptors(block)):
            up = upper_first(d.name)
            out.append(f"    if (const StyleBlock* block = resolved.slot({up}Slot))")
            out.append(f"        writeResolvedStyleField(s, table[counter], block->is{up}Set(), block->{d.name}(), owner);")
            out.append("    ++counter;")
        out.append("}\n\n}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(out) + "\n"

    # -- <Family>Writer.cpp --------------------------------------------------------------------

    def emit_walk(self, out, name, t, owner):
        descriptors = self.s.descriptors(t)
        if not descriptors:
            out.append(f"void writeFields(Serializer&, const {name}&, const std::vector<FieldDescriptor>&, int32_t&)\n{{\n}}\n")
            return
        out.append(f"void writeFields(Serializer& s, const {name}& value, "
                   "const std::vector<FieldDescriptor>& table, int32_t& counter)\n{")
        out.append(f'    static const char* const owner = "{owner}";')
        for d in descriptors:
            up = upper_first(d.name)
            out.append(f"    writeField(s, table[counter++], value.is{up}Set(), value.{d.name}(), owner);")
        out.append("}\n")

    def family_source(self, family):
        s = self.s
        out = [BANNER + '#include "engine/document/writer/ValueWriters.h"\n',
               "namespace lorimo::tinyldom2::xml {\n"]
        for name, t, owner, fam in self.walked():
            if fam == family:
                self.emit_walk(out, name, t, owner)
        for su in s.sums.values():
            if su.family != family:
                continue
            out.append(f"void writeConstructor(Serializer& s, const {su.unknown_name}& value)\n{{")
            out.append(f"    writeUnknownConstructorElement(s, value, {su.name}::sortedConstructors(), elementName<{su.name}>());\n}}\n")
            for v in su.constructors:
                out.append(f"void writeConstructor(Serializer& s, const {v.name}& value)\n{{")
                out.append(f'    writeConstructorElement(s, value, {v.name}::typeName(), {v.name}::extensionLevel(), elementName<{su.name}>());\n}}\n')
            out.append(f"void writeSumValue(Serializer& s, const {su.name}* value)\n{{")
            out.append("    writeSum(s, value);\n}\n")
        out.append("}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(out) + "\n"

    def families(self):
        used = {fam for _, _, _, fam in self.walked()}
        return [f for f in self.s.families if f in used]

    def files(self):
        out = {"WriterDeclarations.h": self.declarations(),
               "ResolvedStyleWriter.cpp": self.resolved_style_source()}
        for family in self.families():
            out[family + "Writer.cpp"] = self.family_source(family)
        return out


def main():
    return sch.run_generator(lambda s: WriterGenerator(s).files(), __doc__)


if __name__ == "__main__":
    sys.exit(main())
