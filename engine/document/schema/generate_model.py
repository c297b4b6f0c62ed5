#!/usr/bin/env python3
"""Emits the C++ document model (namespace lorimo::tinyldom2) from document.schema.

    generate_model.py --out DIR      write the files below into DIR/engine/document/
                                     (files whose text did not change are left untouched)
    generate_model.py --check DIR    exit 1 when a file in DIR differs from what would be written
    generate_model.py --list         print the names of the files written

Files:
    Enums.h, Enums.cpp               the enumerations and their tables
    Model.h                          every mixin, record, sum and constructor class
    SumInitializer.h                 the function object that fills empty sum slots
    <Family>.cpp                     per schema family: field tables, construction, sum
                                     creation and the initialisation walk
    StyleProperties.h/.cpp           the per-property predicates and typed style accessors
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import schema as sch  # noqa: E402

BANNER = "// Generated from engine/document/schema/document.schema by generate_model.py; do not edit.\n"


def upper_first(s):
    return s[:1].upper() + s[1:]


def cpp_member_type(t: sch.TypeRef):
    """The C++ type of a field member."""
    inner = f"UniquePtr<{t.name}>" if t.kind == "sum" else t.name
    return f"{t.wrapper}<{inner}>" if t.wrapper else inner


def cpp_initializer(f: sch.Field):
    """The in-class initializer of a member ('' when the type's own default serves)."""
    t = f.type
    if t.wrapper or t.kind in ("record", "sum"):
        return ""
    if f.default is None:
        return {"Int": " = 0", "Double": " = 0", "Bool": " = false"}.get(t.name, "")
    if t.kind == "enum":
        return f'{{"{f.default}"}}'
    if t.name == "Double" and "." not in f.default:
        return f" = {f.default}.0"
    return f" = {f.default}"


def needs_sum_default(f: sch.Field):
    """A plain sum field that a document may omit starts with its sum default."""
    return f.type.kind == "sum" and not f.type.wrapper and not f.required


class Writer:
    def __init__(self):
        self.lines = []

    def __call__(self, text=""):
        self.lines.extend(text.split("\n") if text else [""])

    def text(self):
        return "\n".join(self.lines).rstrip("\n") + "\n"


class ModelGenerator:
    def __init__(self, s: sch.Schema):
        self.s = s

    # -- ordering ------------------------------------------------------------------------------

    def class_order(self):
        """Mixins, records, sum bases and constructor classes, each after what it needs complete:
        its bases and the records and sum bases its fields hold."""
        s = self.s
        nodes = {}
        for m in s.mixins.values():
            nodes[m.name] = m
        for r in s.records.values():
            nodes[r.name] = r
        for su in s.sums.values():
            nodes[su.name] = su
            for v in su.constructors:
                nodes[v.name] = v
            nodes[su.unknown_name] = ("unknown", su)

        def deps(node):
            if isinstance(node, tuple):
                return [node[1].name]
            out = [b.name for b in node.bases]
            if isinstance(node, sch.Variant):
                out.append(node.sum.name)
            for f in node.fields:
                if f.type.kind in ("record", "sum"):
                    out.append(f.type.name)
            return out

        order, state = [], {}

        def visit(name, chain):
            if state.get(name) == "done":
                return
            if state.get(name) == "busy":
                raise sch.SchemaError("types hold each other by value: " + " -> ".join(chain + [name]))
            state[name] = "busy"
            for d in deps(nodes[name]):
                visit(d, chain + [name])
            state[name] = "done"
            order.append(nodes[name])

        for name in nodes:
            visit(name, [])
        return order

    # -- Enums.h / Enums.cpp -------------------------------------------------------------------

    def enums_header(self):
        w = Writer()
        w(BANNER + "#pragma once\n// The enumerations of the document model.\n")
        w('#include <vector>\n\n#include "engine/document/Reflection.h"\n')
        w("namespace lorimo::tinyldom2 {")
        for e in self.s.enums.values():
            w()
            w(f"class {e.name} : public EnumValue<{e.name}> {{\npublic:")
            w(f"    {e.name}() = default;")
            w(f"    explicit {e.name}(const char* text) {{ fromString(text); }}")
            w(f'    static const char* typeName() {{ return "{e.name}"; }}')
            w("    static const std::vector<EnumEntry>& entries();")
            w("    static const std::vector<EnumEntry>& sortedEntries();")
            w("};")
        w("\n}  // namespace lorimo::tinyldom2")
        return w.text()

    def enums_source(self):
        w = Writer()
        w(BANNER + '#include "engine/document/Enums.h"\n\nnamespace lorimo::tinyldom2 {')
        for e in self.s.enums.values():
            w()
            w(f"const std::vector<EnumEntry>& {e.name}::entries()\n{{")
            w("    static const std::vector<EnumEntry> table = {")
            for i, (text, ext) in enumerate(e.entries):
                w(f'        {{"{text}", {i}, {"true" if ext else "false"}}},')
            w("    };\n    return table;\n}\n")
            w(f"const std::vector<EnumEntry>& {e.name}::sortedEntries()\n{{")
            w("    static const std::vector<EnumEntry> table = sortedByName(entries());")
            w("    return table;\n}")
        w("\n}  // namespace lorimo::tinyldom2")
        return w.text()

    # -- Model.h -------------------------------------------------------------------------------

    def accessors(self, w, fields):
        for f in fields:
            t, n, up = cpp_member_type(f.type), f.name, upper_first(f.name)
            w(f"    const {t}& {n}() const {{ return {n}_; }}")
            w(f"    {t}& mutable{up}() {{ {n}Set_ = true; return {n}_; }}")
            w(f"    void set{up}({t} value) {{ {n}_ = std::move(value); {n}Set_ = true; }}")
            w(f"    bool is{up}Set() const {{ return {n}Set_; }}")

    def members(self, w, fields):
        w("private:\n    friend struct SumInitializer;")
        for f in fields:
            w(f"    {cpp_member_type(f.type)} {f.name}_{cpp_initializer(f)};")
        for f in fields:
            w(f"    bool {f.name}Set_ = false;")

    def bases_text(self, first, bases):
        names = ([first] if first else []) + [b.name for b in bases]
        return " : " + ", ".join("public " + n for n in names) if names else ""

    def table_declarations(self, w, type_name):
        w(f'    static const char* typeName() {{ return "{type_name}"; }}')
        w("    static const std::vector<FieldDescriptor>& fields();")
        w("    static const std::vector<FieldDescriptor>& sortedFields();")
        w("    static void appendFields(std::vector<FieldDescriptor>& list, bool extension);")

    def special_members(self, w, name, destructor_suffix=""):
        """Construction, destruction and moves are defined once, in the family's .cpp file, so
        that users of the model do not compile the member-wise code of every class again."""
        w(f"    {name}();")
        w(f"    ~{name}(){destructor_suffix};")
        w(f"    {name}({name}&&) noexcept;")
        w(f"    {name}& operator=({name}&&) noexcept;")

    def emit_mixin(self, w, m: sch.Mixin):
        w(f"class {m.name}{self.bases_text(None, m.bases)} {{\npublic:")
        if not self.s.descriptors(m):
            w("    static void appendFields(std::vector<FieldDescriptor>&, bool) {}")
            w("};")
            return
        if m.fields:
            self.special_members(w, m.name)
        w("    static void appendFields(std::vector<FieldDescriptor>& list, bool extension);")
        if m.fields:
            w()
            self.accessors(w, m.fields)
            w()
            self.members(w, m.fields)
        w("};")

    def emit_record(self, w, r: sch.Record):
        w(f"class {r.name}{self.bases_text('FieldContainer', r.bases)} {{\npublic:")
        self.special_members(w, r.name)
        self.table_declarations(w, r.schema_name)
        if r.styled:
            w("\n    StyleRef style(StyleIndex& index) const;")
        if r.fields:
            w()
            self.accessors(w, r.fields)
            w()
            self.members(w, r.fields)
        w("};")

    def emit_sum(self, w, su: sch.Sum):
        variants = [su.unknown_name] + [v.name for v in su.constructors]
        w(f"class {su.name}{self.bases_text('BasicSum', su.bases)} {{\npublic:")
        for const in ("", "Const"):
            q = "const " if const else ""
            w(f"    class I{const}SumVisitor {{\n    public:")
            w(f"        virtual ~I{const}SumVisitor() = default;")
            for v in variants:
                w(f"        virtual void visit({q}{v}& value) = 0;")
            w("    };\n")
        adapters = [("VoidSumVisitor", "", False), ("VoidConstSumVisitor", "Const", False),
                    ("SumVisitor", "", True), ("ConstSumVisitor", "Const", True)]
        for name, const, returns in adapters:
            q = "const " if const else ""
            w(f"    template <class F>\n    class {name} final : public I{const}SumVisitor {{\n    public:")
            if returns:
                w(f"        using Result = std::invoke_result_t<F&, {q}{su.unknown_name}&>;")
                w(f"        {name}(F& f, Result* result) : f_(f), result_(result) {{}}")
                for v in variants:
                    w(f"        void visit({q}{v}& value) override {{ *result_ = f_(value); }}")
                w("\n    private:\n        F& f_;\n        Result* result_;\n    };\n")
            else:
                w(f"        explicit {name}(F& f) : f_(f) {{}}")
                for v in variants:
                    w(f"        void visit({q}{v}& value) override {{ f_(value); }}")
                w("\n    private:\n        F& f_;\n    };\n")
        w(f'    static const char* typeName() {{ return "{su.name}"; }}')
        w(f"    static constexpr int32_t constructorCount = {len(su.constructors)};")
        w("    static const std::vector<EnumEntry>& constructors();")
        w("    static const std::vector<EnumEntry>& sortedConstructors();")
        w(f"    static UniquePtr<{su.name}> createForName(const char* name);")
        w(f"    static UniquePtr<{su.name}> createForKind(int32_t kind);")
        w("    static void appendFields(std::vector<FieldDescriptor>& list, bool extension);\n")
        if su.styled:
            w("    virtual StyleRef style(StyleIndex& index) const = 0;")
        w(f"    virtual ~{su.name}();")
        w("    virtual int32_t kind() const = 0;")
        w("    virtual void accept(ISumVisitor& visitor) = 0;")
        w("    virtual void accept(IConstSumVisitor& visitor) const = 0;")
        if su.fields:
            w()
            self.accessors(w, su.fields)
        w(f"\nprotected:\n    {su.name}();")
        w(f"    {su.name}({su.name}&&) noexcept;")
        w(f"    {su.name}& operator=({su.name}&&) noexcept;")
        if su.fields:
            w()
            self.members(w, su.fields)
        w("};")

    def dispatch_declarations(self, w, styled, kind, level):
        w("    // 0 core constructor, 1 extension constructor, 2 unknown constructor.")
        w(f"    static constexpr uint8_t extensionLevel() {{ return {level}; }}")
        if styled:
            w("    StyleRef style(StyleIndex& index) const override;")
        w(f"    int32_t kind() const override {{ return {kind}; }}")
        w("    void accept(ISumVisitor& visitor) override { visitor.visit(*this); }")
        w("    void accept(IConstSumVisitor& visitor) const override { visitor.visit(*this); }")

    def emit_variant(self, w, v: sch.Variant):
        w(f"class {v.name} final{self.bases_text(v.sum.name, v.bases)} {{\npublic:")
        self.special_members(w, v.name, destructor_suffix=" override")
        self.table_declarations(w, v.schema_name)
        w()
        self.dispatch_declarations(w, v.sum.styled, v.kind, 1 if v.extension else 0)
        if v.fields:
            w()
            self.accessors(w, v.fields)
            w()
            self.members(w, v.fields)
        w("};")

    def emit_unknown(self, w, su: sch.Sum):
        n = su.unknown_name
        w(f"// A constructor of {su.name} that the schema does not know: it keeps the name it was read")
        w("// with and the fields every constructor shares; its own data are its extra fields.")
        w(f"class {n} final : public {su.name}, public BasicUnknownConstructor {{\npublic:")
        w(f"    explicit {n}(std::string constructorName);")
        w(f"    ~{n}() override;")
        w(f"    {n}({n}&&) noexcept;")
        w(f"    {n}& operator=({n}&&) noexcept;")
        w("    static const char* typeName() = delete;")
        w("    static const std::vector<FieldDescriptor>& fields();")
        w("    static const std::vector<FieldDescriptor>& sortedFields();\n")
        self.dispatch_declarations(w, su.styled, len(su.constructors), 2)
        w("};")

    def model_header(self):
        s = self.s
        w = Writer()
        w(BANNER + "#pragma once")
        w("// The classes of the document model: records, sums with their constructor classes and")
        w("// unknown variants, and the mixins that they include.\n")
        w("#include <cstdint>\n#include <string>\n#include <type_traits>\n#include <utility>\n#include <vector>\n")
        w('#include "engine/document/Enums.h"\n#include "engine/document/Primitives.h"')
        w('#include "engine/document/Reflection.h"\n#include "engine/document/SimpleSelector.h"\n')
        w("namespace lorimo::tinyldom2 {\n")
        w("class StyleIndex;\nstruct StyleRef;\nstruct SumInitializer;\n")
        for name in list(s.records) + list(s.sums):
            w(f"class {name};")
        for su in s.sums.values():
            for v in su.constructors:
                w(f"class {v.name};")
            w(f"class {su.unknown_name};")
        for node in self.class_order():
            w()
            if isinstance(node, tuple):
                self.emit_unknown(w, node[1])
            elif isinstance(node, sch.Mixin):
                self.emit_mixin(w, node)
            elif isinstance(node, sch.Record):
                self.emit_record(w, node)
            elif isinstance(node, sch.Sum):
                self.emit_sum(w, node)
            else:
                self.emit_variant(w, node)
        w("\n}  // namespace lorimo::tinyldom2")
        return w.text()

    # -- SumInitializer.h ----------------------------------------------------------------------

    def walked_types(self):
        s = self.s
        out = list(s.records.values())
        for su in s.sums.values():
            out += su.constructors
            out.append(("unknown", su))
        return out

    def sum_initializer_header(self):
        w = Writer()
        w(BANNER + "#pragma once")
        w("// Sum initialisation: gives every empty sum slot of a value its sum default (the")
        w("// constructor of kind 0, itself initialised), depth first in field order. Slots that")
        w("// hold a variant keep it. A field whose slot the walk fills counts as set, and so do the")
        w("// required fields of the variants it creates, so that the writer writes them and a saved")
        w("// document reads back. Construction defaults (makeSumDefault) stay unset.\n")
        w('#include "engine/document/Model.h"\n\nnamespace lorimo::tinyldom2 {\n')
        w("struct SumInitializer {")
        w("    // Set while walking a value that the walk itself created: its required fields count as")
        w("    // set, so that the writer writes them and the document reads back.")
        w("    bool markRequired = false;\n")
        for t in self.walked_types():
            name = t[1].unknown_name if isinstance(t, tuple) else t.name
            w(f"    void operator()({name}& value) const;")
        w("};\n")
        w("// The default of a sum: a new variant of kind 0, initialised.")
        w("template <class S>\nUniquePtr<S> makeSumDefault();")
        for su in self.s.sums.values():
            w(f"template <>\nUniquePtr<{su.name}> makeSumDefault<{su.name}>();")
        w()
        w("// Fills one slot of a sum: an empty slot gets the sum default and marks its field set;")
        w("// the variant in the slot is then initialised in place.")
        for su in self.s.sums.values():
            w(f"void initializeSumSlot(UniquePtr<{su.name}>& slot, bool& fieldSet, bool markRequired);")
        w()
        w("}  // namespace lorimo::tinyldom2")
        return w.text()

    # -- <Family>.cpp --------------------------------------------------------------------------

    def emit_append_fields(self, w, cls, first_call, bases, fields):
        body = []
        if first_call:
            body.append(f"    {first_call}::appendFields(list, extension);")
        for b in self.s.field_mixins(bases):
            body.append(f"    {b.name}::appendFields(list, {'true' if b.extension else 'extension'});")
        for f in fields:
            ext = "true" if f.extension else "extension"
            body.append(f'    appendField(list, "{f.name}", {"true" if f.required else "false"}, {ext});')
        # Types whose fields are all extension fields do not look at the flag.
        parameter = "bool extension" if any("extension)" in line for line in body) else "bool"
        list_name = " list" if body else ""
        w(f"void {cls}::appendFields(std::vector<FieldDescriptor>&{list_name}, {parameter})\n{{")
        for line in body:
            w(line)
        w("}\n")

    def emit_tables(self, w, cls, append_of):
        w(f"const std::vector<FieldDescriptor>& {cls}::fields()\n{{")
        w(f"    static const std::vector<FieldDescriptor> list = makeFieldList(&{append_of}::appendFields);")
        w("    return list;\n}\n")
        w(f"const std::vector<FieldDescriptor>& {cls}::sortedFields()\n{{")
        w("    static const std::vector<FieldDescriptor> list = sortedByName(fields());")
        w("    return list;\n}\n")

    def emit_special_members(self, w, cls, fields):
        defaults = [f for f in fields if needs_sum_default(f)]
        if defaults:
            inits = "\n    , ".join(f"{f.name}_(makeSumDefault<{f.type.name}>())" for f in defaults)
            w(f"{cls}::{cls}()\n    : {inits}\n{{\n}}\n")
        else:
            w(f"{cls}::{cls}() = default;")
        w(f"{cls}::~{cls}() = default;")
        w(f"{cls}::{cls}({cls}&&) noexcept = default;")
        w(f"{cls}& {cls}::operator=({cls}&&) noexcept = default;\n")

    def emit_style(self, w, cls, id_expr, name_expr):
        w(f"StyleRef {cls}::style(StyleIndex& index) const\n{{")
        w(f"    return StyleRef{{&index, &index.lookup({id_expr}, {name_expr}, styleClasses())}};\n}}\n")

    def emit_walk(self, w, cls, t):
        """SumInitializer's call for one class: the sum and record fields, in field order."""
        body = []
        for f in self.s.all_fields(t):
            k, wrap, n = f.type.kind, f.type.wrapper, f.name
            if k == "sum":
                if wrap is None:
                    body.append(f"    initializeSumSlot(value.{n}_, value.{n}Set_, markRequired);")
                elif wrap == "Maybe":
                    body.append(f"    if (value.{n}_)\n        initializeSumSlot(*value.{n}_, value.{n}Set_, markRequired);")
                else:
                    body.append(f"    for (auto& element : value.{n}_)\n        initializeSumSlot(element, value.{n}Set_, markRequired);")
            elif k == "record":
                if wrap is None:
                    body.append(f"    (*this)(value.{n}_);")
                elif wrap == "Maybe":
                    body.append(f"    if (value.{n}_)\n        (*this)(*value.{n}_);")
                else:
                    body.append(f"    for (auto& element : value.{n}_)\n        (*this)(element);")
        required = [f.name for f in self.s.all_fields(t) if f.required]
        if required:
            marks = "\n".join(f"        value.{n}Set_ = true;" for n in required)
            body.insert(0, f"    if (markRequired) {{\n{marks}\n    }}")
        if not body:
            w(f"void SumInitializer::operator()({cls}&) const\n{{\n}}\n")
            return
        w(f"void SumInitializer::operator()({cls}& value) const\n{{")
        for line in body:
            w(line)
        w("}\n")

    def family_source(self, family):
        s = self.s
        w = Writer()
        w(BANNER + '#include "engine/document/Model.h"')
        styled = any(t.family == family and t.styled for t in list(s.records.values()) + list(s.sums.values()))
        if styled:
            w('#include "engine/document/StyleIndex.h"')
        w('#include "engine/document/SumInitializer.h"\n\nnamespace lorimo::tinyldom2 {\n')
        for m in s.mixins.values():
            if m.family == family and s.descriptors(m):
                if m.fields:
                    self.emit_special_members(w, m.name, m.fields)
                self.emit_append_fields(w, m.name, None, m.bases, m.fields)
        for r in s.records.values():
            if r.family != family:
                continue
            w(f"// {r.name}\n")
            self.emit_special_members(w, r.name, r.fields)
            self.emit_tables(w, r.name, r.name)
            self.emit_append_fields(w, r.name, None, r.bases, r.fields)
            if r.styled:
                self.emit_style(w, r.name, '""', "typeName()")
            self.emit_walk(w, r.name, r)
        for su in s.sums.values():
            if su.family != family:
                continue
            self.emit_sum_source(w, su)
        w("}  // namespace lorimo::tinyldom2")
        return w.text()

    def emit_sum_source(self, w, su):
        w(f"// {su.name}\n")
        w(f"const std::vector<EnumEntry>& {su.name}::constructors()\n{{")
        w("    static const std::vector<EnumEntry> table = {")
        for v in su.constructors:
            w(f'        {{"{v.schema_name}", {v.kind}, {"true" if v.extension else "false"}}},')
        w("    };\n    return table;\n}\n")
        w(f"const std::vector<EnumEntry>& {su.name}::sortedConstructors()\n{{")
        w("    static const std::vector<EnumEntry> table = sortedByName(constructors());")
        w("    return table;\n}\n")
        w(f"UniquePtr<{su.name}> {su.name}::createForKind(int32_t kind)\n{{\n    switch (kind) {{")
        for v in su.constructors:
            w(f"    case {v.kind}:\n        return std::make_unique<{v.name}>();")
        w("    default:\n        return nullptr;\n    }\n}\n")
        w(f"UniquePtr<{su.name}> {su.name}::createForName(const char* name)\n{{")
        w("    static const NameIndex<EnumEntry> names(constructors());")
        w("    if (const EnumEntry* entry = names.find(name))")
        w("        return createForKind(entry->value);")
        w(f"    return std::make_unique<{su.unknown_name}>(name);\n}}\n")
        self.emit_special_members(w, su.name, su.fields)
        self.emit_append_fields(w, su.name, None, su.bases, su.fields)
        w(f"template <>\nUniquePtr<{su.name}> makeSumDefault<{su.name}>()\n{{")
        w(f"    UniquePtr<{su.name}> value = {su.name}::createForKind(0);")
        w(f"    SumInitializer initializer;\n    {su.name}::VoidSumVisitor<SumInitializer> visitor(initializer);")
        w("    value->accept(visitor);\n    return value;\n}\n")
        w(f"void initializeSumSlot(UniquePtr<{su.name}>& slot, bool& fieldSet, bool markRequired)\n{{")
        w(f"    if (!slot) {{\n        slot = {su.name}::createForKind(0);\n        fieldSet = true;\n        markRequired = true;\n    }}")
        w(f"    SumInitializer initializer{{markRequired}};\n    {su.name}::VoidSumVisitor<SumInitializer> visitor(initializer);")
        w("    slot->accept(visitor);\n}\n")
        # The id a styled constructor is looked up with: its own, or none for background layers.
        id_expr = "id()" if any(f.name == "id" for f in su.fields) else '""'
        for v in su.constructors:
            w(f"// {v.name}\n")
            self.emit_special_members(w, v.name, v.fields)
            self.emit_tables(w, v.name, v.name)
            self.emit_append_fields(w, v.name, su.name, v.bases, v.fields)
            if su.styled:
                self.emit_style(w, v.name, id_expr, "typeName()")
            self.emit_walk(w, v.name, v)
        n = su.unknown_name
        w(f"// {n}\n")
        w(f"{n}::{n}(std::string constructorName)\n    : BasicUnknownConstructor(std::move(constructorName))\n{{\n}}\n")
        w(f"{n}::~{n}() = default;")
        w(f"{n}::{n}({n}&&) noexcept = default;")
        w(f"{n}& {n}::operator=({n}&&) noexcept = default;\n")
        self.emit_tables(w, su.unknown_name, su.name)
        if su.styled:
            self.emit_style(w, su.unknown_name, id_expr, "constructorName()")
        self.emit_walk(w, su.unknown_name, su)

    # -- StyleProperties.h/.cpp ----------------------------------------------------------------

    def style_properties(self):
        block = self.s.records["StyleBlock"]
        return [(i, f) for i, f in enumerate(block.fields)]

    def style_header(self):
        props = self.style_properties()
        w = Writer()
        w(BANNER + "#pragma once")
        w("// The style properties: one predicate and one typed accessor per property of StyleBlock,")
        w("// in the order of the resolution cache's slots.\n")
        w('#include "engine/document/Model.h"\n\nnamespace lorimo::tinyldom2 {\n')
        w("class DeferredStyleBlock;\n")
        w(f"inline constexpr int kStylePropertyCount = {len(props)};\n")
        w("enum StylePropertySlot : int {")
        for i, f in props:
            w(f"    {upper_first(f.name)}Slot = {i},")
        w("};\n")
        w("// Whether a property has a value in `block`, else in the slot of `source`, else in the slot")
        w("// of `target`; when a block or a filled source slot is found, the target's slot takes it.")
        for i, f in props:
            w(f"bool takeStyle{upper_first(f.name)}(const StyleBlock* block, const DeferredStyleBlock* source, DeferredStyleBlock* target);")
        w()
        w("// The value of a property for a styled object, through the cascade. The reference points")
        w("// into the declaration block that supplies the value (see StyleIndex.h for how long it lives).")
        for i, f in props:
            inner = cpp_member_type(sch.TypeRef(f.type.name, None, f.type.kind))
            w(f"const {inner}& resolveStyle{upper_first(f.name)}(StyleRef ref);")
        w()
        w("// Resolves all properties of the reference's entry; afterwards every slot of its cache is filled.")
        w("void resolveAllStyles(StyleRef ref);\n")
        w("}  // namespace lorimo::tinyldom2")
        return w.text()

    def style_source(self):
        props = self.style_properties()
        w = Writer()
        w(BANNER + '#include "engine/document/StyleProperties.h"\n')
        w('#include "engine/document/StyleIndex.h"\n\nnamespace lorimo::tinyldom2 {\n')
        for i, f in props:
            up = upper_first(f.name)
            w(f"bool takeStyle{up}(const StyleBlock* block, const DeferredStyleBlock* source, DeferredStyleBlock* target)\n{{")
            w(f"    return takeStyleSlot(block, block && block->{f.name}().has_value(), source, target, {up}Slot);\n}}\n")
        for i, f in props:
            up = upper_first(f.name)
            inner = cpp_member_type(sch.TypeRef(f.type.name, None, f.type.kind))
            w(f"const {inner}& resolveStyle{up}(StyleRef ref)\n{{")
            w(f"    return resolveStyleValue(ref, takeStyle{up}, {up}Slot, &StyleBlock::{f.name});\n}}\n")
        w("void resolveAllStyles(StyleRef ref)\n{")
        for i, f in props:
            w(f"    resolveStyleProperty(ref, takeStyle{upper_first(f.name)});")
        w("}\n\n}  // namespace lorimo::tinyldom2")
        return w.text()

    # -- all files -----------------------------------------------------------------------------

    def files(self):
        out = {
            "Enums.h": self.enums_header(),
            "Enums.cpp": self.enums_source(),
            "Model.h": self.model_header(),
            "SumInitializer.h": self.sum_initializer_header(),
            "StyleProperties.h": self.style_header(),
            "StyleProperties.cpp": self.style_source(),
        }
        for family in self.s.families:
            if family != "Enumerations":
                out[family + ".cpp"] = self.family_source(family)
        return out


if __name__ == "__main__":
    sys.exit(sch.run_generator(lambda schema: ModelGenerator(schema).files(), __doc__))
