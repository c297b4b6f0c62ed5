#!/usr/bin/env python3
"""Emits the per-type parts of the presentation XML reader from document.schema.

    generate_reader.py --subdir engine/document/reader --out|--check DIR | --list
    (the command line of schema.run_generator)

Files:
    ReaderTypes.h                     the declarations every reader source needs: one
                                      `readFieldValues` specialisation per type with fields, and
                                      the reader instances that are compiled once
    Reader<Family>.cpp                per schema family: the field readers of its mixins,
                                      records, sum bases, constructors and unknown variants, and
                                      the record and sum reader instances of the family
    ReaderEnums.cpp                   the enumeration reader instances
    ReaderCatalogue.h                 calls a function object once per record and constructor
                                      type, sum and enumeration, for walks over the catalogue

A type's `readFieldValues` reads its bases' field groups first (in base order, each through the
group's own reader), then its own fields, with a running index into the descriptor list of the
record being read; so each group has one reader that serves every record that includes it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "schema"))
import schema as sch  # noqa: E402

BANNER = "// Generated from engine/document/schema/document.schema by generate_reader.py; do not edit.\n"
SIGNATURE = "const std::vector<FieldDescriptor>& fields, size_t& index"


def upper_first(s):
    return s[:1].upper() + s[1:]


class ReaderGenerator:
    def __init__(self, s: sch.Schema):
        self.s = s

    # -- the types that get a readFieldValues ------------------------------------------------

    def groups(self):
        """(class name, family, groups read first, own fields) for every type that is read or
        included: mixins and sum bases with fields, all records, constructors, unknown variants."""
        s = self.s
        out = []
        for m in s.mixins.values():
            if s.descriptors(m):
                out.append((m.name, m.family, [b.name for b in s.field_mixins(m.bases)], m.fields))
        for r in s.records.values():
            out.append((r.name, r.family, [b.name for b in s.field_mixins(r.bases)], r.fields))
        for su in s.sums.values():
            sum_first = [su.name] if s.descriptors(su) else []
            if sum_first:
                out.append((su.name, su.family, [b.name for b in s.field_mixins(su.bases)], su.fields))
            for v in su.constructors:
                out.append((v.name, su.family, sum_first + [b.name for b in s.field_mixins(v.bases)], v.fields))
            out.append((su.unknown_name, su.family, sum_first, []))
        return out

    # -- ReaderTypes.h -----------------------------------------------------------------------

    def types_header(self):
        s = self.s
        lines = [BANNER + "#pragma once",
                 "// The reader's view of the document model: which per-type readers exist and",
                 "// where they are compiled.\n",
                 "#include <cstddef>\n#include <memory>\n#include <vector>\n",
                 '#include "engine/document/Model.h"',
                 '#include "engine/document/reader/Deserializer.h"\n',
                 "namespace lorimo::tinyldom2::xml {\n"]
        for name, _, _, _ in self.groups():
            lines.append(f"template <>\nvoid Deserializer::readFieldValues<{name}>({name}& value, {SIGNATURE});")
        lines.append("")
        lines.append("// Compiled once, in the source of the type's family (ReaderEnums.cpp for enumerations).")
        for r in s.records.values():
            lines.append(f"extern template void Deserializer::readRecord<{r.name}>({r.name}&);")
            lines.append(f"extern template void Deserializer::readRecordBody<{r.name}>({r.name}&);")
        for su in s.sums.values():
            lines.append(f"extern template void Deserializer::readSum<{su.name}>(std::unique_ptr<{su.name}>&);")
        for e in s.enums.values():
            lines.append(f"extern template void Deserializer::readEnum<{e.name}>({e.name}&);")
        lines.append("\n}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(lines) + "\n"

    # -- Reader<Family>.cpp ------------------------------------------------------------------

    def emit_field_values(self, lines, name, first, fields):
        if not first and not fields:
            lines.append(f"template <>\nvoid Deserializer::readFieldValues<{name}>({name}&, "
                         "const std::vector<FieldDescriptor>&, size_t&)\n{\n}\n")
            return
        lines.append(f"template <>\nvoid Deserializer::readFieldValues<{name}>({name}& value, {SIGNATURE})\n{{")
        for group in first:
            lines.append(f"    readFieldValues(static_cast<{group}&>(value), fields, index);")
        for f in fields:
            lines.append(f"    if (FieldReading field{{*this, fields[index++]}})")
            lines.append(f"        readValue(value.mutable{upper_first(f.name)}());")
        lines.append("}\n")

    def family_source(self, family):
        s = self.s
        lines = [BANNER + '#include "engine/document/reader/ReaderTypes.h"\n',
                 "namespace lorimo::tinyldom2::xml {\n"]
        for name, fam, first, fields in self.groups():
            if fam == family:
                self.emit_field_values(lines, name, first, fields)
        for r in s.records.values():
            if r.family == family:
                lines.append(f"template void Deserializer::readRecord<{r.name}>({r.name}&);")
                lines.append(f"template void Deserializer::readRecordBody<{r.name}>({r.name}&);")
        for su in s.sums.values():
            if su.family == family:
                lines.append(f"template void Deserializer::readSum<{su.name}>(std::unique_ptr<{su.name}>&);")
        lines.append("\n}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(lines) + "\n"

    def enums_source(self):
        lines = [BANNER + '#include "engine/document/reader/ReaderTypes.h"\n',
                 "namespace lorimo::tinyldom2::xml {\n"]
        for e in self.s.enums.values():
            lines.append(f"template void Deserializer::readEnum<{e.name}>({e.name}&);")
        lines.append("\n}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(lines) + "\n"

    def catalogue_header(self):
        s = self.s
        lines = [BANNER + "#pragma once",
                 "// Every type of the schema, for code that walks the whole catalogue: each function calls",
                 "// `f.template operator()<T>()` once per type, in schema order.\n",
                 '#include "engine/document/Model.h"\n',
                 "namespace lorimo::tinyldom2::xml {\n"]

        def walker(name, comment, types):
            lines.append(f"// {comment}")
            lines.append(f"template <class F>\nvoid {name}(F&& f)\n{{")
            for t in types:
                lines.append(f"    f.template operator()<{t}>();")
            lines.append("}\n")

        walker("forEachRecordType", "Records and constructor classes (not the unknown variants).",
               [r.name for r in s.records.values()] + [v.name for v in s.variants()])
        walker("forEachSumType", "Sum types.", list(s.sums))
        walker("forEachEnumType", "Enumerations.", list(s.enums))
        lines.append("}  // namespace lorimo::tinyldom2::xml")
        return "\n".join(lines) + "\n"

    def families_with_types(self):
        used = {fam for _, fam, _, _ in self.groups()}
        used |= {r.family for r in self.s.records.values()} | {su.family for su in self.s.sums.values()}
        return [f for f in self.s.families if f in used]

    def files(self):
        out = {"ReaderTypes.h": self.types_header(), "ReaderEnums.cpp": self.enums_source(),
               "ReaderCatalogue.h": self.catalogue_header()}
        for family in self.families_with_types():
            out[f"Reader{family}.cpp"] = self.family_source(family)
        return out


if __name__ == "__main__":
    sys.exit(sch.run_generator(lambda s: ReaderGenerator(s).files(), __doc__))
