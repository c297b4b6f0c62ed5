// Walks over the whole schema catalogue: where every field may stand, which field the reader
// reaches first, the constructors and unknown variant of every sum, and the type names and
// values of every enumeration.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/reader/ReaderCatalogue.h"
#include "engine/document/reader/ReaderTypes.h"

namespace lorimo::tinyldom2::xml {
namespace {

// Reads `xml` (one element) with `read(deserializer)`, starting in the given form.
template <class Read>
ReadResult readElement(const std::string& xml, bool generic, Read&& read) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << "not well-formed: " << xml;
        return {};
    }
    Deserializer reader(document.RootElement());
    reader.genericForm = generic;
    read(reader);
    return std::move(reader.result);
}

std::string emptyXField(const char* name) {
    return std::string("<xField name=\"") + name + "\"/>";
}

// Field elements without a value: collection accepts or refuses them by their place alone, and
// the first one that the reader reaches (in schema order) fails for its missing child, which
// tells which field was read first.
struct Placement {
    const FieldDescriptor* target;
    enum { Plain, InXFields, Generic } where;
};

std::string recordElement(const std::vector<FieldDescriptor>& fields, const Placement& p) {
    std::string plain;
    std::string block;
    for (const FieldDescriptor& d : fields) {
        bool isTarget = &d == p.target;
        if (!isTarget && !d.required) continue;
        bool generic =
            p.where == Placement::Generic || (isTarget ? p.where == Placement::InXFields : d.extension);
        if (generic && p.where != Placement::Generic)
            block += emptyXField(d.name);
        else if (generic)
            plain += emptyXField(d.name);
        else
            plain += std::string("<") + d.name + "/>";
    }
    return "<record>" + plain + (block.empty() ? "" : "<xFields>" + block + "</xFields>") + "</record>";
}

// The message when collection succeeds: the first present field in schema order has no value.
std::string firstFieldMessage(const std::vector<FieldDescriptor>& fields, const Placement& p) {
    for (const FieldDescriptor& d : fields) {
        bool isTarget = &d == p.target;
        if (!isTarget && !d.required) continue;
        bool generic =
            p.where == Placement::Generic || (isTarget ? p.where == Placement::InXFields : d.extension);
        return std::string("missing child element in <") + (generic ? "xField" : d.name) + ">";
    }
    return "";
}

TEST(CatalogueTest, EveryFieldStandsWhereItsExtensionMarkSays) {
    int extensionFields = 0;
    int coreFields = 0;
    forEachRecordType([&]<class T>() {
        const std::vector<FieldDescriptor>& fields = T::fields();
        for (const FieldDescriptor& d : fields) {
            SCOPED_TRACE(elementName<T>() + "." + d.name);
            (d.extension ? extensionFields : coreFields)++;
            for (auto where : {Placement::Plain, Placement::InXFields, Placement::Generic}) {
                Placement p{&d, where};
                std::string expected = firstFieldMessage(fields, p);
                if (where == Placement::Plain && d.extension)
                    expected = std::string("xField required instead of field: ") + d.name;
                if (where == Placement::InXFields && !d.extension)
                    expected = std::string("field should not appear as xField: ") + d.name;
                std::string xml = recordElement(fields, p);
                T value;
                ReadResult r = readElement(xml, where == Placement::Generic,
                                           [&](Deserializer& reader) { reader.readRecordBody(value); });
                EXPECT_EQ(r.message(), expected) << xml;
                EXPECT_FALSE(r.metUnknownData());
            }
        }
    });
    // The walk really went over the catalogue.
    EXPECT_GT(extensionFields, 100);
    EXPECT_GT(coreFields, 100);
}

TEST(CatalogueTest, RecordElementNamesInBothForms) {
    forEachRecordType([&]<class T>() {
        if constexpr (!std::is_abstract_v<T> && !std::is_base_of_v<BasicSum, T>) {
            const std::string& name = elementName<T>();
            SCOPED_TRACE(name);
            std::string raised = upperFirstLetter(name.c_str());
            auto read = [](T& value) { return [&value](Deserializer& reader) { reader.readRecord(value); }; };
            T a, b, c;
            // Collection passes; the outcome past it (a missing required field, or success)
            // does not name the record type.
            EXPECT_EQ(readElement("<" + name + "/>", false, read(a)).message().find("invalid record type"),
                      std::string::npos);
            EXPECT_EQ(
                readElement("<xRecord type=\"" + name + "\"/>", true, read(b)).message().find("invalid"),
                std::string::npos);
            EXPECT_EQ(readElement("<xRecord type=\"" + raised + "\"/>", true, read(c)).message(),
                      "invalid record type: " + raised + " - expected: " + name);
            EXPECT_EQ(readElement("<" + name + "/>", true, read(c)).message(),
                      "invalid xRecord element: " + name);
        }
    });
}

TEST(CatalogueTest, EverySumKnowsItsConstructorsAndKeepsUnknownOnes) {
    int sums = 0;
    forEachSumType([&]<class S>() {
        ++sums;
        const std::string& type = elementName<S>();
        SCOPED_TRACE(type);
        auto readInto = [](std::unique_ptr<S>& value) {
            return [&value](Deserializer& reader) { reader.readValue(value); };
        };

        // Known constructors, in both forms: the variant made has the constructor's kind.
        for (const EnumEntry& entry : S::constructors()) {
            for (bool generic : {false, true}) {
                std::unique_ptr<S> value;
                std::string xml =
                    generic ? std::string("<xConstructor name=\"") + entry.name + "\" type=\"" + type + "\"/>"
                            : std::string("<") + entry.name + "/>";
                ReadResult r = readElement(xml, false, readInto(value));
                ASSERT_NE(value, nullptr) << xml;
                EXPECT_EQ(value->kind(), entry.value) << xml;
                EXPECT_FALSE(r.metUnknownData());
                if (r.failed()) {
                    EXPECT_EQ(r.message().rfind("missing required field: ", 0), 0u) << r.message();
                }
            }
        }

        // An unknown constructor: refused as a typed element, kept in <xConstructor>, where the
        // fields that every constructor shares are read and the others become extra fields.
        std::unique_ptr<S> typed;
        ReadResult r = readElement("<zzFuture/>", false, readInto(typed));
        EXPECT_EQ(r.message(), "unknown constructor requires xConstructor tag: zzFuture");
        EXPECT_TRUE(r.metUnknownData());

        std::unique_ptr<S> kept;
        std::string xml = "<xConstructor name=\"zzFuture\" type=\"" + type + "\">" +
                          "<xField name=\"zzExtra\"><xInt value=\"1\"/></xField>";
        // The shared required fields of the schema's sums are all strings named "id".
        std::vector<FieldDescriptor> sharedFields;
        S::appendFields(sharedFields, false);
        for (const FieldDescriptor& d : sharedFields) {
            if (d.required)
                xml += std::string("<xField name=\"") + d.name + "\"><xString value=\"x\"/></xField>";
        }
        xml += "</xConstructor>";
        r = readElement(xml, false, readInto(kept));
        ASSERT_FALSE(r.failed()) << r.message() << " " << xml;
        EXPECT_TRUE(r.metUnknownData());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->kind(), S::constructorCount);
        auto* unknown = dynamic_cast<const BasicUnknownConstructor*>(kept.get());
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown->constructorName(), "zzFuture");
        ASSERT_EQ(kept->extraFields().size(), 1u);
        EXPECT_EQ(kept->extraFields()[0].name, "zzExtra");

        // The type attribute is the lowered sum name in both forms.
        std::string raised = S::typeName();
        std::unique_ptr<S> wrong;
        r = readElement("<xConstructor name=\"zzFuture\" type=\"" + raised + "\"/>", true, readInto(wrong));
        EXPECT_EQ(r.message(), "invalid xConstructor type: " + raised + " - expected: " + type);
        EXPECT_EQ(wrong, nullptr);
    });
    EXPECT_GT(sums, 30);
}

TEST(CatalogueTest, EveryEnumerationValueInEveryForm) {
    forEachEnumType([&]<class E>() {
        const std::string& lowered = elementName<E>();
        const std::string& raised = genericTypeName<E>();
        SCOPED_TRACE(lowered);
        ASSERT_NE(lowered, raised);
        auto readInto = [](E& value) { return [&value](Deserializer& reader) { reader.readValue(value); }; };
        for (const EnumEntry& entry : E::entries()) {
            SCOPED_TRACE(entry.name);
            std::string value = std::string("value=\"") + entry.name + "\"";
            E typed, typedX, generic, genericLowered;
            ReadResult r = readElement("<" + lowered + " " + value + "/>", false, readInto(typed));
            if (entry.extension) {
                EXPECT_EQ(r.message(), std::string("xEnum is required to hold this value: ") + entry.name);
            } else {
                EXPECT_FALSE(r.failed()) << r.message();
                EXPECT_EQ(typed.index, entry.value);
            }
            r = readElement("<xEnum type=\"" + lowered + "\" " + value + "/>", false, readInto(typedX));
            EXPECT_FALSE(r.failed()) << r.message();
            EXPECT_EQ(typedX.index, entry.value);
            EXPECT_EQ(typedX.extensionLevel(), entry.extension ? 1 : 0);
            r = readElement("<xEnum type=\"" + raised + "\" " + value + "/>", true, readInto(generic));
            EXPECT_FALSE(r.failed()) << r.message();
            EXPECT_EQ(generic.index, entry.value);
            EXPECT_FALSE(r.metUnknownData());
            r = readElement("<xEnum type=\"" + lowered + "\" " + value + "/>", true,
                            readInto(genericLowered));
            EXPECT_EQ(r.message(), "invalid xEnum type: " + lowered + " - expected: " + raised);
        }
        E unknown;
        ReadResult r =
            readElement("<xEnum type=\"" + raised + "\" value=\"zzFuture\"/>", true, readInto(unknown));
        EXPECT_FALSE(r.failed());
        EXPECT_TRUE(r.metUnknownData());
        EXPECT_EQ(unknown.extensionLevel(), 2);
        EXPECT_STREQ(unknown.toString(), "zzFuture");
    });
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
