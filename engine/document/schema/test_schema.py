"""Checks of the schema file and of the schema reader that the generators share."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import schema  # noqa: E402


class SchemaFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = schema.load()

    def test_type_counts(self):
        s = self.s
        self.assertEqual(len(s.records), 32)
        self.assertEqual(len(s.enums), 17)
        self.assertEqual(len(s.sums), 35)
        self.assertEqual(len(s.variants()), 102)

    def test_styled_types(self):
        s = self.s
        self.assertEqual(sorted(n for n, t in s.sums.items() if t.styled), ["BackgroundLayer", "ZObject"])
        self.assertEqual(sorted(n for n, t in s.records.items() if t.styled), ["Background", "Overview"])

    def test_kinds_are_positions(self):
        for su in self.s.sums.values():
            self.assertEqual([v.kind for v in su.constructors], list(range(len(su.constructors))))

    def test_own_fields_are_in_name_order_except_the_root(self):
        s = self.s
        for t in list(s.records.values()) + list(s.mixins.values()) + list(s.sums.values()) + s.variants():
            names = [f.name for f in t.fields]
            if t.name == "Lorimo":
                self.assertNotEqual(names, sorted(names))
            else:
                self.assertEqual(names, sorted(names), t.name)

    def test_enum_entries_are_in_byte_order(self):
        for e in self.s.enums.values():
            texts = [t.encode() for t, _ in e.entries]
            self.assertEqual(texts, sorted(texts), e.name)

    def test_descriptors_of_a_composed_constructor(self):
        s = self.s
        zimage = next(v for v in s.variants() if v.name == "ZImage")
        d = s.descriptors(zimage)
        self.assertEqual(len(d), 20)
        self.assertEqual([x.index for x in d], list(range(20)))
        locked = next(x for x in d if x.name == "locked")
        self.assertTrue(locked.extension)
        self.assertEqual(locked.field.owner, "Lockable")


class SchemaReaderTest(unittest.TestCase):
    def test_rejects_mistakes(self):
        cases = [
            "family F\nrecord A\n  x Nope\n",                       # unknown type
            "family F\nrecord A : NotAMixin\n",                       # base is no mixin
            "family F\nenum E\n  a b\nrecord A\n  e E = c\n",         # default is no entry
            "family F\nrecord A\n  x Int\nrecord A\n",                # declared twice
            "family F\nmixin M\n  x Int\nrecord A : M\n  x Int\n",    # field name twice
            "record A\n",                                             # outside a family
            "family F\nrecord A\n  x Maybe<Int> = 1\n",               # default of a Maybe
            "family F\nsum S\n  ctor a\n  x Int\n",                   # base field after a ctor
        ]
        for text in cases:
            with self.assertRaises(schema.SchemaError, msg=text):
                schema.parse(text)

    def test_reads_a_small_schema(self):
        s = schema.parse(
            "family F\n"
            "enum E\n  a b(ext)\n"
            "mixin M\n  m Bool  ext\n"
            "record R \"R\" styled : M(ext)\n  r Double required = 2\n"
            "sum S : M\n  shared Int\n  ctor one\n    own Array<R>\n  ctor two(ext)\n")
        self.assertEqual(s.enums["E"].entries, [("a", False), ("b", True)])
        self.assertEqual(s.records["R"].schema_name, "R")
        d = s.descriptors(s.records["R"])
        self.assertEqual([(x.name, x.required, x.extension) for x in d], [("m", False, True), ("r", True, False)])
        one = s.sums["S"].constructors[0]
        self.assertEqual(one.name, "One")
        self.assertEqual([x.name for x in s.descriptors(one)], ["m", "shared", "own"])
        self.assertEqual(one.fields[0].type.kind, "record")
        self.assertEqual([v.extension for v in s.sums["S"].constructors], [False, True])


if __name__ == "__main__":
    unittest.main()
