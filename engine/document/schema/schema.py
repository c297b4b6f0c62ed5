"""Reads document.schema into plain Python objects.

Every generator of the document model (the model itself, the XML reader, the XML writer) imports
this module, so they all see the same types, fields, flags, constructors and orders:

    import schema
    s = schema.load()                      # the document.schema next to this file
    for variant in s.sums["ZObject"].constructors: ...
    for f in s.descriptors(s.records["Lorimo"]): f.name, f.index, f.required, f.extension

`descriptors(t)` is the field descriptor list of a record, constructor (variant) or sum base,
exactly as the C++ `fields()` table holds it: mixin and sum-base fields first in base order,
with the extension flag that inclusion gives them, then the type's own fields.
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field as dc_field
from typing import Dict, List, Optional

PRIMITIVES = ["Int", "Double", "Bool", "String", "Token", "Ref", "Color", "Point",
              "Rectangle", "Transform", "Text", "SimpleSelector"]

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "document.schema")


class SchemaError(Exception):
    pass


@dataclass
class TypeRef:
    """A field's value type: `wrapper` is None, "Maybe" or "Array" around `name`."""
    name: str
    wrapper: Optional[str] = None
    kind: str = ""          # "primitive", "enum", "record" or "sum", filled in after parsing

    def __str__(self):
        return f"{self.wrapper}<{self.name}>" if self.wrapper else self.name


@dataclass
class Field:
    name: str
    type: TypeRef
    required: bool
    extension: bool         # as declared; inclusion as an extension mixin may add to it
    default: Optional[str]  # raw text of a schema default, or None
    owner: str = ""         # the class that declares the field


@dataclass
class Base:
    name: str
    extension: bool = False


@dataclass
class Mixin:
    name: str
    bases: List[Base]
    fields: List[Field]
    family: str


@dataclass
class Record:
    name: str
    schema_name: str
    bases: List[Base]
    fields: List[Field]
    styled: bool
    family: str


@dataclass
class Variant:
    """One constructor of a sum: a record-like class derived from the sum base."""
    name: str               # class name, e.g. "ZImage"
    schema_name: str        # constructor name, e.g. "zImage"
    sum: "Sum"
    kind: int
    bases: List[Base]
    fields: List[Field]
    extension: bool = False

    @property
    def family(self):
        return self.sum.family


@dataclass
class Sum:
    name: str
    bases: List[Base]
    fields: List[Field]     # the sum base's own fields, shared by every constructor
    styled: bool
    family: str
    constructors: List[Variant] = dc_field(default_factory=list)

    @property
    def unknown_name(self):
        return "Unknown" + self.name


@dataclass
class Enum:
    name: str
    entries: List[tuple]    # (text, extension)
    family: str


@dataclass
class Descriptor:
    """One entry of a type's field table."""
    name: str
    index: int
    required: bool
    extension: bool
    field: Field


class Schema:
    def __init__(self):
        self.families: List[str] = []
        self.enums: Dict[str, Enum] = {}
        self.mixins: Dict[str, Mixin] = {}
        self.records: Dict[str, Record] = {}
        self.sums: Dict[str, Sum] = {}

    # -- queries used by the generators ------------------------------------------------------

    def variants(self):
        return [v for s in self.sums.values() for v in s.constructors]

    def find(self, name):
        for table in (self.mixins, self.records, self.sums, self.enums):
            if name in table:
                return table[name]
        raise SchemaError(f"unknown type {name}")

    def field_mixins(self, bases):
        """The bases that carry fields (directly or through their own bases)."""
        return [b for b in bases if self.descriptors(self.mixins[b.name])]

    def descriptors(self, t, extension=False) -> List[Descriptor]:
        """The field table of a mixin, record, sum base or variant, as appendFields builds it."""
        out: List[Descriptor] = []
        self._append(t, extension, out)
        return out

    def _append(self, t, extension, out):
        if isinstance(t, Variant):
            self._append(t.sum, extension, out)
        for b in t.bases:
            self._append(self.mixins[b.name], extension or b.extension, out)
        for f in t.fields:
            out.append(Descriptor(f.name, len(out), f.required, extension or f.extension, f))

    def all_fields(self, t) -> List[Field]:
        return [d.field for d in self.descriptors(t)]


# -- parsing ---------------------------------------------------------------------------------

_TYPE = re.compile(r"^(?:(Maybe|Array)<(\w+)>|(\w+))$")


def _parse_bases(tokens, where):
    bases = []
    for tok in tokens:
        m = re.fullmatch(r"(\w+)(\(ext\))?", tok)
        if not m:
            raise SchemaError(f"{where}: bad base {tok!r}")
        bases.append(Base(m.group(1), bool(m.group(2))))
    return bases


def _split_header(rest):
    """'Name "x" styled : A B(ext)' -> (['Name', '"x"', 'styled'], ['A', 'B(ext)'])"""
    head, _, tail = rest.partition(":")
    return head.split(), tail.split()


def _parse_field(text, where):
    tokens = text.split()
    if len(tokens) < 2:
        raise SchemaError(f"{where}: field needs a name and a type")
    name, type_text, rest = tokens[0], tokens[1], tokens[2:]
    m = _TYPE.match(type_text)
    if not m:
        raise SchemaError(f"{where}: bad type {type_text!r}")
    type_ref = TypeRef(m.group(2), m.group(1)) if m.group(1) else TypeRef(m.group(3))
    required = extension = False
    default = None
    while rest:
        tok = rest.pop(0)
        if tok == "required":
            required = True
        elif tok == "ext":
            extension = True
        elif tok == "=":
            default = " ".join(rest)
            rest = []
        else:
            raise SchemaError(f"{where}: unexpected {tok!r}")
    if default == "":
        raise SchemaError(f"{where}: '=' without a default")
    return Field(name, type_ref, required, extension, default)


def _upper_first(s):
    return s[:1].upper() + s[1:]


def _lower_first(s):
    return s[:1].lower() + s[1:]


def parse(text, path="<schema>"):
    s = Schema()
    family = None
    current = None      # the declaration whose members are being read
    variant = None      # inside a sum: the constructor whose fields are being read

    for number, raw in enumerate(text.splitlines(), 1):
        where = f"{path}:{number}"
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        indent = len(line) - len(line.lstrip(" "))
        body = line.strip()

        if indent == 0:
            keyword, _, rest = body.partition(" ")
            variant = None
            if keyword == "family":
                family = rest.strip()
                s.families.append(family)
                current = None
                continue
            if family is None:
                raise SchemaError(f"{where}: declaration before any family")
            head, base_tokens = _split_header(rest)
            if not head:
                raise SchemaError(f"{where}: missing name")
            name, options = head[0], head[1:]
            if name in s.enums or name in s.mixins or name in s.records or name in s.sums:
                raise SchemaError(f"{where}: {name} declared twice")
            bases = _parse_bases(base_tokens, where)
            styled = "styled" in options
            quoted = [o.strip('"') for o in options if o.startswith('"')]
            if keyword == "enum":
                current = s.enums[name] = Enum(name, [], family)
            elif keyword == "mixin":
                current = s.mixins[name] = Mixin(name, bases, [], family)
            elif keyword == "record":
                schema_name = quoted[0] if quoted else _lower_first(name)
                current = s.records[name] = Record(name, schema_name, bases, [], styled, family)
            elif keyword == "sum":
                current = s.sums[name] = Sum(name, bases, [], styled, family)
            else:
                raise SchemaError(f"{where}: unknown declaration {keyword!r}")
            continue

        if current is None:
            raise SchemaError(f"{where}: indented line outside a declaration")
        if isinstance(current, Enum):
            for tok in body.split():
                m = re.fullmatch(r"(\S+?)(\(ext\))?", tok)
                current.entries.append((m.group(1), bool(m.group(2))))
            continue
        if isinstance(current, Sum) and body.startswith("ctor "):
            head, base_tokens = _split_header(body[5:])
            m = re.fullmatch(r"(\w+)(\(ext\))?", head[0]) if head else None
            if not m:
                raise SchemaError(f"{where}: bad constructor")
            ctor_name = m.group(1)
            variant = Variant(_upper_first(ctor_name), ctor_name, current,
                              len(current.constructors), _parse_bases(base_tokens, where), [],
                              bool(m.group(2)))
            current.constructors.append(variant)
            continue
        target = variant if variant is not None else current
        if variant is not None and indent <= 2:
            raise SchemaError(f"{where}: sum base fields must come before the constructors")
        f = _parse_field(body, where)
        f.owner = target.name
        target.fields.append(f)

    _resolve(s)
    return s


def _resolve(s: Schema):
    """Fills in type kinds and checks what the generators rely on."""
    def kind_of(name, where):
        if name in PRIMITIVES:
            return "primitive"
        if name in s.enums:
            return "enum"
        if name in s.records:
            return "record"
        if name in s.sums:
            return "sum"
        raise SchemaError(f"{where}: unknown type {name}")

    owners = list(s.mixins.values()) + list(s.records.values()) + list(s.sums.values()) \
        + s.variants()
    for t in owners:
        for b in t.bases:
            if b.name not in s.mixins:
                raise SchemaError(f"{t.name}: base {b.name} is not a mixin")
        for f in t.fields:
            f.type.kind = kind_of(f.type.name, f"{t.name}.{f.name}")
            if f.default is not None and f.type.wrapper:
                raise SchemaError(f"{t.name}.{f.name}: defaults only for plain values")
            if f.type.kind == "enum" and f.default is not None:
                texts = [e for e, _ in s.enums[f.type.name].entries]
                if f.default not in texts:
                    raise SchemaError(f"{t.name}.{f.name}: {f.default} is no {f.type.name}")
    for t in owners:
        names = [d.name for d in s.descriptors(t)]
        if len(names) != len(set(names)):
            raise SchemaError(f"{t.name}: a field name occurs twice")
    for e in s.enums.values():
        texts = [t for t, _ in e.entries]
        if len(texts) != len(set(texts)):
            raise SchemaError(f"{e.name}: an entry occurs twice")


def load(path=DEFAULT_PATH) -> Schema:
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), path)


def run_generator(make_files, description):
    """The command line every generator of this folder offers; `make_files(schema)` returns
    {file name: text} for the files it writes under <dir>/engine/document/.

        --out DIR      write the files (a file whose text did not change is left untouched)
        --check DIR    exit 1 when a file in DIR differs from what would be written
        --list         print the file names, separated by ";" (for CMake)
    """
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--schema", default=DEFAULT_PATH)
    parser.add_argument("--subdir", default=os.path.join("engine", "document"),
                        help="folder under DIR that receives the files")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out")
    group.add_argument("--check")
    group.add_argument("--list", action="store_true")
    args = parser.parse_args()

    files = make_files(load(args.schema))
    if args.list:
        print(";".join(sorted(files)))
        return 0
    root = os.path.join(args.out or args.check, args.subdir)
    stale = []
    for name, text in files.items():
        path = os.path.join(root, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(name)
        if args.out:
            os.makedirs(root, exist_ok=True)
            with open(path + ".tmp", "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(path + ".tmp", path)
    if args.check and stale:
        print("generated files out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sch = load(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_PATH)
    print(f"{len(sch.records)} records, {len(sch.enums)} enumerations, {len(sch.sums)} sums "
          f"with {len(sch.variants())} constructors, {len(sch.mixins)} mixins")
