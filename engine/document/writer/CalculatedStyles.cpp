#include "engine/document/writer/CalculatedStyles.h"

#include <algorithm>
#include <ostream>
#include <tuple>

#include <tinyxml2.h>

#include "engine/document/StyleProperties.h"
#include "engine/document/writer/ValueWriters.h"
#include "foundation/Log.h"

namespace lorimo::tinyldom2::xml {

namespace {

struct CollectStyles {
    StyleIndex* styleIndex;
    std::vector<StyleRef>* styleRefs;

    template <class T>
    void collect(const T& object)
    {
        StyleRef ref = object.style(*styleIndex);
        resolveAllStyles(ref);
        styleRefs->push_back(ref);
    }

    void zObjects(const Array<UniquePtr<ZObject>>& objects)
    {
        // An empty slot is no styled object; the document writer reports it.
        for (const UniquePtr<ZObject>& object : objects)
            if (object)
                collect(*object);
    }
};

struct CalculatedStyleRow {
    std::string id;
    std::string element;
    std::string classes;
    const DeferredStyleBlock* resolved;
};

WriteResult failed(const std::string& operation, const std::string& message)
{
    LogFormat(LOG_ERROR, "%s: %s", operation, message);
    return WriteResult::error(message);
}

}  // namespace

std::vector<StyleRef> collectStyles(const Lorimo& root, StyleIndex& index)
{
    std::vector<StyleRef> refs;
    CollectStyles c{&index, &refs};

    const Background& background = root.background();
    c.collect(background);
    for (const UniquePtr<BackgroundLayer>& layer : background.layers())
        if (layer)
            c.collect(*layer);

    const DocumentStyle& style = root.documentStyle();
    if (const auto& frames = style.frameSnippets(); frames && *frames) {
        if (const auto* snippets = dynamic_cast<const Snippets*>(frames->get()))
            for (const FrameSnippet& snippet : snippets->snippetList())
                c.zObjects(snippet.zObjects());
    }
    if (const auto& topics = style.topicSnippets(); topics && *topics) {
        if (const auto* pair = dynamic_cast<const StackAndPlanet*>(topics->get())) {
            c.zObjects(pair->planetChapter().zObjects());
            c.zObjects(pair->stackChapter().zObjects());
        }
    }

    c.collect(root.overview());
    c.zObjects(root.zObjects());
    return refs;
}

WriteResult writeResolvedStyleBlock(const DeferredStyleBlock& resolved, XmlOut& out)
{
    Serializer s;
    s.out = &out;
    Serializer::NodeScope scope(s);
    s.openChild(elementName<StyleBlock>());
    const std::vector<FieldDescriptor>& table = StyleBlock::fields();
    s.pass = 1;
    int32_t counter = 0;
    writeResolvedStyleFields(s, resolved, table, counter);
    if (s.skippedFields != 0) {
        s.pass = 2;
        // Every extension property may be left out for want of a writable value: no empty block.
        XmlOut::Mark before = out.mark();
        s.openChild("xFields");
        XmlOut::Mark opened = out.mark();
        counter = 0;
        writeResolvedStyleFields(s, resolved, table, counter);
        if (out.mark().size == opened.size)
            out.rewind(before);
    }
    if (s.status.failed())
        return failed("Serializer::writeResolvedStyleBlock", s.status.message());
    return {};
}

WriteResult writeResolvedStyleBlock(const DeferredStyleBlock& resolved, tinyxml2::XMLElement* parent)
{
    std::string text;
    XmlOut out(text, true, elementDepth(parent));
    WriteResult result = writeResolvedStyleBlock(resolved, out);
    if (result && !appendWrittenText(text, parent))
        return failed("Serializer::writeResolvedStyleBlock", "the written style block does not parse");
    return result;
}

WriteResult writeCalculatedStyles(const Lorimo& root, XmlOut& out)
{
    StyleIndex index(root.documentStyle());
    std::vector<StyleRef> refs = collectStyles(root, index);
    StyleNameTable names(index);

    std::vector<CalculatedStyleRow> rows;
    rows.reserve(refs.size());
    for (StyleRef ref : refs) {
        StyleKeyNames key = names.describe(ref);
        std::sort(key.classNames.begin(), key.classNames.end());
        std::string classes;
        for (const std::string& name : key.classNames) {
            if (!classes.empty())
                classes += ' ';
            classes += name;
        }
        rows.push_back({std::move(key.id), std::move(key.typeName), std::move(classes), &ref.deferredBlock()});
    }
    // std::string compares bytes as unsigned values, a prefix first.
    std::stable_sort(rows.begin(), rows.end(), [](const CalculatedStyleRow& a, const CalculatedStyleRow& b) {
        return std::tie(a.id, a.element, a.classes) < std::tie(b.id, b.element, b.classes);
    });

    out.open("calculatedStyles");
    for (const CalculatedStyleRow& row : rows) {
        out.open("calculatedStyle");
        out.escapedAttribute("id", row.id.c_str());
        out.escapedAttribute("element", row.element.c_str());
        out.escapedAttribute("classes", row.classes.c_str());
        WriteResult result = writeResolvedStyleBlock(*row.resolved, out);
        if (result.failed())
            return result;
        out.close();
    }
    out.close();
    return {};
}

WriteResult writeCalculatedStyles(const Lorimo& root, tinyxml2::XMLDocument& document)
{
    std::string text;
    XmlOut out(text, true);
    WriteResult result = writeCalculatedStyles(root, out);
    if (result && !appendWrittenText(text, &document))
        return failed("writeCalculatedStyles", "the written document does not parse");
    return result;
}

WriteResult SerializeCalculatedStyles(const Lorimo& root, std::string& out)
{
    std::string text;
    XmlOut xml(text);
    WriteResult result = writeCalculatedStyles(root, xml);
    if (result)
        out.swap(text);
    return result;
}

WriteResult SerializeCalculatedStyles(const Lorimo& root, std::ostream& out)
{
    std::string text;
    WriteResult result = SerializeCalculatedStyles(root, text);
    if (!result)
        return result;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        return failed("SerializeCalculatedStyles", "the stream did not take the document");
    return result;
}

}  // namespace lorimo::tinyldom2::xml
