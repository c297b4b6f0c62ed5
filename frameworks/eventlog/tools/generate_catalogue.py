#!/usr/bin/env python3
"""Turns the event catalogue tables into C++.

Table files are JSON objects with any of three lists; the generator merges the lists of every
file it is given, so a later file may add events (or enumerations and fields) without touching
an earlier one:

  "enumerations": {"name": "BodyTrimSideValue", "cases": [["left", "LEFT"], ["right", "RIGHT"]]}
      Cases in declaration order, each [case name, raw value].
  "fields":       {"section": "Body", "class": "DraftOID", "key": "draft_oid", "value": "String?"}
      One field class. The value type is String, Int, Int64, Float, Bool or the name of an
      enumeration; a trailing "?" means the class also takes an absent value.
  "events":       {"class": "Analytics.TrimVideoDesktop", "event_type": "TrimVideo",
                   "schema_id": 21696, "body": [["draft_oid", "draftOID", "String?"], ...]}
      One event class. The body members after "event_name", in writing order, each
      [key of a Body field class, parameter label, parameter type as above].

The event name enumeration is not written in the tables: it is derived from the event types,
each followed by "DesktopLorimoNimboMac", in ascending order of the case names.

  generate_catalogue.py --list TABLE...             names of the files it writes
  generate_catalogue.py --out DIR TABLE...          writes them under DIR/frameworks/eventlog/
"""

import argparse
import json
import os
import sys

SUBDIR = "frameworks/eventlog"
EVENT_NAME_SUFFIX = "DesktopLorimoNimboMac"
EVENTS_PER_SOURCE = 30
FIELDS_PER_SOURCE = 60
NAMESPACES = ("Analytics", "Developer")
SECTIONS = ("User", "Core", "Platform", "Body")

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq import module
""".split())

# Names that the enumeration classes use for their own members.
ENUM_MEMBER_NAMES = {"rawValue", "fromRawValue", "value", "Case", "case_"}

PLAIN_TYPES = {
    "String": ("std::string", "string"),
    "Int": ("int64_t", "integer"),
    "Int64": ("int64_t", "long"),
    "Float": ("float", "float"),
    "Bool": ("bool", "boolean"),
}


class CatalogueError(Exception):
    pass


def cpp_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


def split_type(text):
    optional = text.endswith("?")
    return (text[:-1] if optional else text), optional


class Catalogue:
    def __init__(self, paths):
        self.enums = {}
        self.enum_order = []
        self.fields = {}
        self.field_order = []
        self.events = {}
        for path in paths:
            with open(path, encoding="utf-8") as f:
                try:
                    data = json.load(f)
                except json.JSONDecodeError as e:
                    raise CatalogueError(f"{path}: {e}")
            for e in data.get("enumerations", []):
                self.add_enum(path, e["name"], [tuple(c) for c in e["cases"]])
            for f in data.get("fields", []):
                self.add_field(path, f)
            for ev in data.get("events", []):
                self.add_event(path, ev)
        self.derive_event_names()
        self.check()

    def add_enum(self, path, name, cases):
        if name in self.enums:
            raise CatalogueError(f"{path}: enumeration {name} is declared twice")
        self.enums[name] = cases
        self.enum_order.append(name)

    def add_field(self, path, f):
        section, cls = f["section"], f["class"]
        if section not in SECTIONS:
            raise CatalogueError(f"{path}: field {cls} has the unknown section {section}")
        if (section, cls) in self.fields:
            raise CatalogueError(f"{path}: field class {section}.{cls} is declared twice")
        self.fields[(section, cls)] = f
        self.field_order.append((section, cls))

    def add_event(self, path, ev):
        cls = ev["class"]
        if cls in self.events:
            raise CatalogueError(f"{path}: event {cls} is declared twice")
        self.events[cls] = ev

    def derive_event_names(self):
        if "CoreEventTypeValue" not in self.enums:
            raise CatalogueError("the tables have no CoreEventTypeValue")
        if "BodyEventNameValue" in self.enums:
            raise CatalogueError("BodyEventNameValue is derived from the event types, not written in a table")
        names = sorted(((c + EVENT_NAME_SUFFIX, r + EVENT_NAME_SUFFIX) for c, r in self.enums["CoreEventTypeValue"]),
                       key=lambda case: case[0].encode())
        self.enums["BodyEventNameValue"] = names
        self.enum_order.append("BodyEventNameValue")

    def body_field(self, key):
        for (section, cls), f in self.fields.items():
            if section == "Body" and f["key"] == key:
                return cls, f
        return None, None

    def check(self):
        for name, cases in self.enums.items():
            if not cases:
                raise CatalogueError(f"{name} has no cases")
            if len({r for _, r in cases}) != len(cases) or len({c for c, _ in cases}) != len(cases):
                raise CatalogueError(f"{name} repeats a case name or a raw value")
            for c, r in cases:
                if not c.isidentifier() or not r:
                    raise CatalogueError(f"{name}: bad case {c!r} {r!r}")
                if c in ENUM_MEMBER_NAMES:
                    raise CatalogueError(f"{name}: case {c} clashes with a member of the class")
        keys = {}
        for section, cls in self.field_order:
            f = self.fields[(section, cls)]
            base, _ = split_type(f["value"])
            if base not in PLAIN_TYPES:
                if base not in self.enums:
                    raise CatalogueError(f"field {cls}: unknown value type {base}")
                if base != cls + "Value":
                    raise CatalogueError(f"field {cls}: an enumeration field takes {cls}Value, not {base}")
            if (section, f["key"]) in keys:
                raise CatalogueError(f"fields {keys[(section, f['key'])]} and {cls} share the key {f['key']}")
            keys[(section, f["key"])] = cls
        for name in self.enums:
            stem = name[:-len("Value")]
            section = next((s for s in SECTIONS if stem.startswith(s)), None)
            if section is None or (section, stem) not in self.fields:
                raise CatalogueError(f"enumeration {name} has no field class {stem}")
        event_types = {r for _, r in self.enums["CoreEventTypeValue"]}
        schema_ids = {}
        for cls, ev in self.events.items():
            namespace, _, short = cls.partition(".")
            if namespace not in NAMESPACES or not short.endswith("Desktop"):
                raise CatalogueError(f"event {cls}: not Analytics.*Desktop or Developer.*Desktop")
            if ev["event_type"] not in event_types:
                raise CatalogueError(f"event {cls}: {ev['event_type']} is no CoreEventTypeValue")
            sid = ev["schema_id"]
            if not isinstance(sid, int) or sid in schema_ids:
                raise CatalogueError(f"event {cls}: schema id {sid} is not a new integer (see {schema_ids.get(sid)})")
            schema_ids[sid] = cls
            labels = set()
            for key, label, typ in ev["body"]:
                fcls, f = self.body_field(key)
                if f is None:
                    raise CatalogueError(f"event {cls}: no Body field class has the key {key}")
                base, optional = split_type(typ)
                fbase, foptional = split_type(f["value"])
                if base != fbase or (optional and not foptional):
                    raise CatalogueError(f"event {cls}: {key} of type {typ} does not fit {fcls} ({f['value']})")
                if not label.isidentifier() or label in labels or label == "environmentProvider":
                    raise CatalogueError(f"event {cls}: bad or repeated label {label}")
                labels.add(label)

    def case_of(self, enum, raw):
        for c, r in self.enums[enum]:
            if r == raw:
                return c
        raise CatalogueError(f"{enum} has no raw value {raw}")


# ---- C++ text helpers ----

HEADER_NOTE = "// Generated by frameworks/eventlog/tools/generate_catalogue.py from the catalogue tables; do not edit.\n"


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def value_cpp_type(type_text):
    base, optional = split_type(type_text)
    cpp = PLAIN_TYPES[base][0] if base in PLAIN_TYPES else base
    return f"std::optional<{cpp}>" if optional else cpp


def field_cpp_kind(base):
    return PLAIN_TYPES[base][1] if base in PLAIN_TYPES else "enumeration"


def chunked(items, most):
    """items in order, cut into the fewest pieces of at most `most` items, as even as they can be."""
    items = list(items)
    count = max(1, -(-len(items) // most))
    size = max(1, -(-len(items) // count))
    return [items[i:i + size] for i in range(0, len(items), size)] or [[]]


def event_parts(cls):
    namespace, _, short = cls.partition(".")
    return namespace, short


def member_name(label, field):
    base, _ = split_type(field["value"])
    if base in PLAIN_TYPES:
        return label
    return "body" + label[0].upper() + label[1:]


# ---- enumerations ----

def gen_enumerations_h(cat):
    out = ["#pragma once\n", HEADER_NOTE,
           "// The value enumerations of event fields: each case carries one raw value, the text that the\n",
           "// event's JSON holds. Values compare and hash by their raw value.\n\n",
           "#include <cstddef>\n#include <cstdint>\n#include <functional>\n#include <optional>\n",
           "#include <string_view>\n\n",
           "namespace lorimo::eventlog {\n"]
    for name in cat.enum_order:
        cases = cat.enums[name]
        width = "uint8_t" if len(cases) <= 256 else "uint16_t"
        names = ", ".join(cpp_name(c) for c, _ in cases)
        out.append(f"""
class {name} {{
public:
    enum Case : {width} {{ {names} }};
    constexpr {name}(Case value) : case_(value) {{}}
    // The case whose raw value is exactly `raw` (letter case and blanks count); nothing otherwise.
    static std::optional<{name}> fromRawValue(std::string_view raw);
    std::string_view rawValue() const;
    constexpr Case value() const {{ return case_; }}
    friend constexpr bool operator==({name}, {name}) = default;

private:
    Case case_;
}};
""")
    out.append("\n}  // namespace lorimo::eventlog\n")
    for name in cat.enum_order:
        out.append(f"""
template <>
struct std::hash<lorimo::eventlog::{name}> {{
    size_t operator()(lorimo::eventlog::{name} v) const noexcept {{ return std::hash<std::string_view>{{}}(v.rawValue()); }}
}};
""")
    return "".join(out)


def gen_enumerations_cpp(cat):
    out = [HEADER_NOTE, '#include "frameworks/eventlog/Enumerations.h"\n\n',
           '#include "frameworks/eventlog/Common/RawValueTable.h"\n\n',
           "namespace lorimo::eventlog {\n\nnamespace {\n"]
    # Enumerations with the same raw values in the same order share one table.
    tables = {}
    table_of = {}
    for name in cat.enum_order:
        raws = tuple(r for _, r in cat.enums[name])
        if raws not in tables:
            tables[raws] = "k" + name[:-len("Value")]
            order = sorted(range(len(raws)), key=lambda i: raws[i].encode())
            raw_list = ",\n    ".join(cpp_string(r) for r in raws)
            order_list = ", ".join(str(i) for i in order)
            t = tables[raws]
            out.append(f"\nconstexpr std::string_view {t}Raw[] = {{\n    {raw_list}}};\n")
            out.append(f"constexpr uint16_t {t}Sorted[] = {{{order_list}}};\n")
            out.append(f"constexpr RawValueTable {t}{{{t}Raw, {t}Sorted}};\n")
        table_of[name] = tables[raws]
    out.append("\n}  // namespace\n")
    for name in cat.enum_order:
        t = table_of[name]
        out.append(f"""
std::optional<{name}> {name}::fromRawValue(std::string_view raw) {{
    const int index = {t}.find(raw);
    if (index < 0) return std::nullopt;
    return {name}(static_cast<Case>(index));
}}

std::string_view {name}::rawValue() const {{ return {t}.raw[case_]; }}
""")
    out.append("\n}  // namespace lorimo::eventlog\n")
    return "".join(out)


# ---- field classes ----

def gen_fields_h(cat):
    out = ["#pragma once\n", HEADER_NOTE,
           "// The field classes: each fixes the JSON key of one member and the kind of its value.\n\n",
           "#include <cstdint>\n#include <memory>\n#include <optional>\n#include <string>\n\n",
           '#include "frameworks/eventlog/Common/LogFieldBase.h"\n',
           '#include "frameworks/eventlog/Enumerations.h"\n\n',
           "namespace lorimo::eventlog::LogField {\n"]
    for section in SECTIONS:
        out.append(f"\nnamespace {section} {{\n")
        for sec, cls in cat.field_order:
            if sec != section:
                continue
            f = cat.fields[(sec, cls)]
            t = value_cpp_type(f["value"])
            out.append(f"""
// "{f['key']}"
class {cls} final : public LogFieldBase {{
public:
    explicit {cls}({t} value);
    static LogFieldPtr make({t} value);
}};
""")
        out.append(f"\n}}  // namespace {section}\n")
    out.append("\n}  // namespace lorimo::eventlog::LogField\n")
    return "".join(out)


def field_sources(cat):
    """[(file name, [(section, class), ...])], a few dozen field classes per file."""
    return [(f"LogFields{n + 1}.cpp", chunk) for n, chunk in enumerate(chunked(cat.field_order, FIELDS_PER_SOURCE))]


def gen_fields_cpp(cat, classes):
    out = [HEADER_NOTE, '#include "frameworks/eventlog/LogFields.h"\n\n',
           "#include <utility>\n\nnamespace lorimo::eventlog::LogField {\n"]
    for section, cls in classes:
        f = cat.fields[(section, cls)]
        t = value_cpp_type(f["value"])
        base, optional = split_type(f["value"])
        key = cpp_string(f["key"])
        kind = field_cpp_kind(base)
        if kind == "string":
            init = f"LogFieldBase({key}, std::move(value))"
        elif kind == "integer":
            init = f"LogFieldBase({key}, value, LogFieldType::integer)"
        elif kind == "long":
            init = f"LogFieldBase({key}, value, LogFieldType::long_)"
        elif kind in ("float", "boolean"):
            init = f"LogFieldBase({key}, value)"
        elif optional:
            init = f"LogFieldBase({key}, value ? std::optional<std::string>(value->rawValue()) : std::nullopt)"
        else:
            init = f"LogFieldBase({key}, std::optional<std::string>(value.rawValue()))"
        out.append(f"""
{section}::{cls}::{cls}({t} value) : {init} {{}}
LogFieldPtr {section}::{cls}::make({t} value) {{ return adopt(new {cls}(std::move(value))); }}
""")
    out.append("\n}  // namespace lorimo::eventlog::LogField\n")
    return "".join(out)


# ---- event classes ----

def sorted_events(cat, namespace):
    return [cls for cls in sorted(cat.events) if event_parts(cls)[0] == namespace]


def event_parameters(cat, ev):
    params = []
    for key, label, typ in ev["body"]:
        fcls, f = cat.body_field(key)
        params.append((cpp_name(label), value_cpp_type(typ), fcls, member_name(label, f) + "_"))
    return params


def gen_events_h(cat, namespace):
    out = ["#pragma once\n", HEADER_NOTE,
           f"// The {namespace.lower()} event classes. Each takes its body values and the environment provider;\n",
           "// the event's text is its jsonRepresentation.\n\n",
           "#include <cstdint>\n#include <memory>\n#include <optional>\n#include <string>\n#include <vector>\n\n",
           '#include "frameworks/eventlog/LorimoNimboMacLogLineBase.h"\n\n',
           f"namespace lorimo::eventlog::{namespace} {{\n"]
    for cls in sorted_events(cat, namespace):
        ev = cat.events[cls]
        _, short = event_parts(cls)
        params = event_parameters(cat, ev)
        args = "".join(f"{t} {p}, " for p, t, _, _ in params)
        members = "".join(f"    LogFieldPtr {m};  // LogField::Body::{fcls}\n" for _, _, fcls, m in params)
        out.append(f"""
class {short} final : public LorimoNimboMacLogLineBase {{
public:
    {"explicit " if not params else ""}{short}({args}std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> environmentProvider);
    std::vector<LogFieldPtr> bodyFields() const override;

private:
    LogFieldPtr bodyEventName_;  // LogField::Body::BodyEventName
{members}}};
""")
    out.append(f"\n}}  // namespace lorimo::eventlog::{namespace}\n")
    return "".join(out)


def event_sources(cat):
    """[(file name, [event class, ...])] in class-name order, a few dozen events per file."""
    return [(f"Events{n + 1}.cpp", chunk) for n, chunk in enumerate(chunked(sorted(cat.events), EVENTS_PER_SOURCE))]


def gen_events_cpp(cat, classes):
    out = [HEADER_NOTE]
    for namespace in NAMESPACES:
        if any(event_parts(c)[0] == namespace for c in classes):
            out.append(f'#include "frameworks/eventlog/{namespace}.h"\n')
    out.append('\n#include <utility>\n\n#include "frameworks/eventlog/LogFields.h"\n\n')
    out.append("namespace lorimo::eventlog {\n")
    for cls in classes:
        ev = cat.events[cls]
        namespace, short = event_parts(cls)
        params = event_parameters(cat, ev)
        core_type = "devDeveloper" if namespace == "Developer" else "lorimoNimboAnalytics"
        event_type = cat.case_of("CoreEventTypeValue", ev["event_type"])
        event_name = cat.case_of("BodyEventNameValue", ev["event_type"] + EVENT_NAME_SUFFIX)
        args = "".join(f"{t} {p}, " for p, t, _, _ in params)
        inits = "".join(f",\n      {m}(LogField::Body::{fcls}::make(std::move({p})))" for p, _, fcls, m in params)
        body = ", ".join(["bodyEventName_"] + [m for _, _, _, m in params])
        out.append(f"""
{namespace}::{short}::{short}({args}std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> environmentProvider)
    : LorimoNimboMacLogLineBase(MakeCoreType(CoreTypeValue::{core_type}), MakeDesktopPlatformType(),
                                MakeSchemaID({ev['schema_id']}),
                                MakeCoreEventType(CoreEventTypeValue::{cpp_name(event_type)}),
                                MakeLorimoNimboMacEventSource(), std::move(environmentProvider)),
      bodyEventName_(LogField::Body::BodyEventName::make(BodyEventNameValue::{cpp_name(event_name)})){inits} {{}}

std::vector<LogFieldPtr> {namespace}::{short}::bodyFields() const {{ return {{{body}}}; }}
""")
    out.append("\n}  // namespace lorimo::eventlog\n")
    return "".join(out)


# ---- test registry ----

SAMPLES = {"String": '"sample"', "Int": "42", "Int64": "1718017200123", "Float": "2.5f", "Bool": "true"}


def gen_registry_h():
    return HEADER_NOTE + """#pragma once
// Every enumeration and event class of the catalogue reached by name, so that tests can walk
// the whole catalogue against its tables.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "frameworks/eventlog/LorimoNimboMacLogLineBase.h"

namespace lorimo::eventlog::testing {

struct EnumerationEntry {
    std::string_view name;
    size_t caseCount;
    std::string_view (*rawValueOf)(size_t ordinal);
    std::optional<size_t> (*ordinalOf)(std::string_view raw);  // through fromRawValue
    size_t (*hashOf)(size_t ordinal);                          // std::hash of the case
};

// Sample body values: text "sample", integer 42, time 1718017200123, float 2.5, true, and the
// first case of an enumeration. Optional parameters get them too, or are left absent.
struct EventEntry {
    std::string_view className;
    std::unique_ptr<LogLineBase> (*make)(std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> provider,
                                         bool withOptionalValues);
};

const std::vector<EnumerationEntry>& AllEnumerations();
const std::vector<EventEntry>& AllEvents();

}  // namespace lorimo::eventlog::testing
"""


def gen_registry_cpp(cat):
    out = [HEADER_NOTE, '#include "frameworks/eventlog/CatalogueRegistry.h"\n\n']
    for namespace in NAMESPACES:
        out.append(f'#include "frameworks/eventlog/{namespace}.h"\n')
    out.append("\n#include <functional>\n\nnamespace lorimo::eventlog::testing {\n\n")
    out.append("const std::vector<EnumerationEntry>& AllEnumerations() {\n")
    out.append("    static const std::vector<EnumerationEntry> entries = {\n")
    for name in cat.enum_order:
        n = len(cat.enums[name])
        out.append(f"""        {{"{name}", {n},
         [](size_t i) {{ return {name}(static_cast<{name}::Case>(i)).rawValue(); }},
         [](std::string_view raw) -> std::optional<size_t> {{
             const auto v = {name}::fromRawValue(raw);
             if (!v) return std::nullopt;
             return static_cast<size_t>(v->value());
         }},
         [](size_t i) {{ return std::hash<{name}>{{}}({name}(static_cast<{name}::Case>(i))); }}}},
""")
    out.append("    };\n    return entries;\n}\n\n")
    out.append("const std::vector<EventEntry>& AllEvents() {\n")
    out.append("    static const std::vector<EventEntry> entries = {\n")
    for cls in sorted(cat.events):
        ev = cat.events[cls]
        namespace, short = event_parts(cls)
        args = []
        for key, label, typ in ev["body"]:
            base, optional = split_type(typ)
            if base in SAMPLES:
                sample = SAMPLES[base]
                if base == "String":
                    sample = "std::string(" + sample + ")"
            else:
                sample = f"{base}::{cpp_name(cat.enums[base][0][0])}"
            if optional:
                args.append(f"withOptionalValues ? {value_cpp_type(typ)}({sample}) : std::nullopt")
            else:
                args.append(sample)
        args.append("std::move(provider)")
        arglist = ", ".join(args)
        unused = "" if any(split_type(t)[1] for _, _, t in ev["body"]) else " [[maybe_unused]]"
        out.append(f"""        {{"{cls}",
         [](std::shared_ptr<LorimoNimboMacLogEnvironmentProvider> provider,{unused} bool withOptionalValues)
             -> std::unique_ptr<LogLineBase> {{ return std::unique_ptr<LogLineBase>(new {namespace}::{short}({arglist})); }}}},
""")
    out.append("    };\n    return entries;\n}\n\n}  // namespace lorimo::eventlog::testing\n")
    return "".join(out)


def outputs(cat):
    files = {
        "Enumerations.h": lambda: gen_enumerations_h(cat),
        "Enumerations.cpp": lambda: gen_enumerations_cpp(cat),
        "LogFields.h": lambda: gen_fields_h(cat),
        "CatalogueRegistry.h": gen_registry_h,
        "CatalogueRegistry.cpp": lambda: gen_registry_cpp(cat),
    }
    for namespace in NAMESPACES:
        files[f"{namespace}.h"] = (lambda ns: lambda: gen_events_h(cat, ns))(namespace)
    for name, classes in field_sources(cat):
        files[name] = (lambda cs: lambda: gen_fields_cpp(cat, cs))(classes)
    for name, classes in event_sources(cat):
        files[name] = (lambda cs: lambda: gen_events_cpp(cat, cs))(classes)
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--list", action="store_true", help="print the names of the generated files")
    group.add_argument("--out", help="root folder of the generated files")
    parser.add_argument("tables", nargs="+")
    args = parser.parse_args()
    try:
        cat = Catalogue(args.tables)
    except (CatalogueError, KeyError, ValueError) as e:
        print(f"generate_catalogue: {e}", file=sys.stderr)
        return 1
    files = outputs(cat)
    if args.list:
        print(";".join(f"{SUBDIR}/{name}" for name in files))
        return 0
    folder = os.path.join(args.out, SUBDIR)
    os.makedirs(folder, exist_ok=True)
    for name, make in files.items():
        text = make()
        path = os.path.join(folder, name)
        # Unchanged files keep their time stamps, so a table edit rebuilds only what it touches.
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        except FileNotFoundError:
            pass
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
