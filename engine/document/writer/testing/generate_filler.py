#!/usr/bin/env python3
"""Emits the per-type walks of the random model filler of the writer's tests and benchmarks
(ModelFiller.h) from document.schema.

    generate_filler.py --subdir engine/document/writer/testing --out DIR
    generate_filler.py --subdir engine/document/writer/testing --check DIR
    generate_filler.py --list

Files:
    ModelFillerDeclarations.inc       the fill operations, included inside the class
    ModelFillerWalks.cpp              their definitions
    ModelEqualityDeclarations.inc     the field-by-field comparisons of ModelEquality.h
    ModelEqualityWalks.cpp            their definitions
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "schema"))
import schema as sch  # noqa: E402

BANNER = "// Generated from engine/document/schema/document.schema by generate_filler.py; do not edit.\n"


def upper_first(s):
    return s[:1].upper() + s[1:]


def walked(s):
    out = [(r.name, r) for r in s.records.values()]
    for su in s.sums.values():
        out += [(v.name, v) for v in su.constructors]
        out.append((su.unknown_name, su))
    return out


def files(s):
    decl = [BANNER]
    for name, _ in walked(s):
        decl.append(f"    void fill({name}& value);")
    body = [BANNER + '#include "engine/document/writer/testing/ModelFiller.h"\n',
            "namespace lorimo::tinyldom2::testing {\n"]
    for name, t in walked(s):
        body.append(f"void ModelFiller::fill({name}& value)\n{{")
        for d in s.descriptors(t):
            req = "true" if d.required else "false"
            body.append(f"    if (pick({req}))\n        make(value.mutable{upper_first(d.name)}());")
        body.append("    keepExtraFields(value);\n}\n")
    body.append("}  // namespace lorimo::tinyldom2::testing")
    eq_decl = [BANNER]
    eq = [BANNER + '#include "engine/document/writer/testing/ModelEquality.h"\n',
          "namespace lorimo::tinyldom2::testing {\n"]
    for name, t in walked(s):
        eq_decl.append(f"    bool same(const {name}& a, const {name}& b, const std::string& path);")
        eq.append(f"bool ModelEquality::same(const {name}& a, const {name}& b, const std::string& path)\n{{")
        eq.append("    return true")
        for d in s.descriptors(t):
            up = upper_first(d.name)
            eq.append(f'        && sameField(a.is{up}Set(), b.is{up}Set(), a.{d.name}(), b.{d.name}(), path + ".{d.name}")')
        eq.append("        && sameExtraFields(a, b, path);\n}\n")
    for su in s.sums.values():
        eq_decl.append(f"    bool sameVariant(const {su.name}& a, const {su.name}& b, const std::string& path);")
        eq.append(f"bool ModelEquality::sameVariant(const {su.name}& a, const {su.name}& b, const std::string& path)\n{{")
        eq.append("    switch (a.kind()) {")
        for v in su.constructors:
            eq.append(f"    case {v.kind}:")
            eq.append(f'        return same(static_cast<const {v.name}&>(a), static_cast<const {v.name}&>(b), path + ".{v.schema_name}");')
        eq.append("    default:")
        eq.append(f"        return check(static_cast<const {su.unknown_name}&>(a).constructorName() ==")
        eq.append(f"                         static_cast<const {su.unknown_name}&>(b).constructorName(), path + \" (unknown name)\") &&")
        eq.append(f"               same(static_cast<const {su.unknown_name}&>(a), static_cast<const {su.unknown_name}&>(b), path);")
        eq.append("    }\n}\n")
    eq.append("}  // namespace lorimo::tinyldom2::testing")
    return {"ModelFillerDeclarations.inc": "\n".join(decl) + "\n",
            "ModelFillerWalks.cpp": "\n".join(body) + "\n",
            "ModelEqualityDeclarations.inc": "\n".join(eq_decl) + "\n",
            "ModelEqualityWalks.cpp": "\n".join(eq) + "\n"}


if __name__ == "__main__":
    sys.exit(sch.run_generator(files, __doc__))
