#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <unordered_set>

#include "foundation/FormatString.h"

using namespace lorimo;
using L = PathLocation;

TEST(Path, NormalForms) {
    struct Case {
        std::string in;
        const char* normal;
        int rootLength;
    };
    const Case cases[] = {
        {"a\\b\\\\c/", "a/b/c", -1},
        {"//server//share/", "//server/share", 8},
        {"//server", "//server", 8},
        {"C:\\dir\\", "C:/dir", 2},
        {"C:/", "C:", 2},
        {"C:", "C:", 2},
        {"///", "/", 1},
        {"\\\\", "/", 1},
        {"/", "/", 1},
        {"/a//b/", "/a/b", 1},
        {"", "", -1},
        {"1:x", "1:x", 2},
        {std::string("ab\0cd", 5), "ab", -1},
        {"a/./b", "a/./b", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NormalizePath(c.in), c.normal);
        EXPECT_EQ(GetPathRootLength(c.in.data(), c.in.size()), c.rootLength);
    }
    EXPECT_EQ(GetPathRoot("//server/share"), "//server");
    EXPECT_EQ(GetPathRoot("a/b"), "");
    EXPECT_EQ(Path(L::NONE, "a\\b//c\\").GetString(), "a/b/c");
    EXPECT_TRUE(Path(L::RESOURCES, "").IsEmpty());
    EXPECT_EQ(Path(L::NONE, static_cast<const char*>(nullptr)).GetString(), "");
    Path raw;
    raw.SetRawString("a//b/");
    EXPECT_EQ(raw.GetString(), "a//b/");
    raw.Assign("x//y/", 5);
    EXPECT_EQ(raw.GetString(), "x/y");
}

TEST(Path, ComponentQueries) {
    struct Case {
        const char* text;
        const char* fileName;
        const char* extension;
        const char* baseName;
        const char* parent;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"a/b.tar.gz", "b.tar.gz", "gz", "b.tar", "a", "a/b.tar"},
        {"a.b/c", "c", "", "c", "a.b", "a.b/c"},
        {"a/.hidden", ".hidden", "hidden", ".hidden", "a", "a/"},
        {"a/b/c", "c", "", "c", "a/b", "a/b/c"},
        {"c", "c", "", "c", "", "c"},
        {"/c", "c", "", "c", "", "/c"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Path p(L::CACHE, c.text);
        EXPECT_EQ(p.GetFileName(), c.fileName);
        EXPECT_EQ(p.GetExtension(), c.extension);
        EXPECT_EQ(p.GetBaseName(), c.baseName);
        EXPECT_EQ(p.GetParent(), Path(L::CACHE, c.parent));
        EXPECT_EQ(Path(p).RemoveExtension().GetString(), c.withoutExtension);
    }
}

TEST(Path, Editing) {
    struct AppendCase {
        const char* text;
        const char* component;
        const char* result;
    };
    const AppendCase appends[] = {
        {"a", "b", "a/b"}, {"a/", "/b", "a/b"},     {"", "b", "b"},   {"a", "", "a"},
        {"a", "/", "a/"},  {"a", "b\\c/", "a/b/c"}, {"/", "x", "/x"},
    };
    for (const AppendCase& c : appends) {
        Path p;
        p.SetRawString(c.text);
        EXPECT_EQ(p.Append(c.component).GetString(), c.result) << c.text << " + " << c.component;
    }
    EXPECT_EQ(Path(L::NONE, "a").Append(static_cast<const char*>(nullptr)).GetString(), "a");

    struct ExtensionCase {
        const char* text;
        const char* extension;
        const char* result;
    };
    const ExtensionCase extensions[] = {
        {"file.jpg", "png", "file.png"},
        {"file.jpg", ".png", "file.png"},
        {"file.jpg", "png/x", "file.png"},
        {"file.jpg", "", "file"},
        {"x.jpg", "...", "x"},
        {"x", "png.", "x.png"},
        {"x.jpg", "/png", "x"},
        {"d.x/f", "png", "d.x/f.png"},
    };
    for (const ExtensionCase& c : extensions)
        EXPECT_EQ(Path(L::NONE, c.text).ReplaceExtension(c.extension).GetString(), c.result)
            << c.text << " with " << c.extension;

    EXPECT_EQ(Path(L::NONE, "a/b/c").StripDirectory().GetString(), "c");
    EXPECT_EQ(Path(L::NONE, "a/b/c").RemoveFileName().GetString(), "a/b");
    EXPECT_EQ(Path(L::NONE, "c").RemoveFileName().GetString(), "");
    Path p(L::DOCUMENTS, "a");
    EXPECT_EQ(p.SetLocation(L::CACHE).GetLocation(), L::CACHE);
    p.Clear();
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.GetLocation(), L::CACHE);
}

TEST(Path, ComparisonHashAndPrinting) {
    Path docs(L::DOCUMENTS, "a/b"), cache(L::CACHE, "a/b");
    EXPECT_NE(docs, cache);
    EXPECT_LT(docs, cache);
    EXPECT_FALSE(cache < docs);
    // Bytes compare unsigned; a prefix sorts first.
    EXPECT_LT(Path(L::NONE, "a"), Path(L::NONE, "a\xC3"));
    EXPECT_LT(Path(L::NONE, "z"), Path(L::NONE, "\xC3"));
    EXPECT_LT(Path(L::NONE, "zz"), Path(L::DEFAULT, "a"));

    std::unordered_set<Path> set{docs, cache, Path(L::DOCUMENTS, "a\\b")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(docs.Hash(), (std::hash<std::string>()("a/b") << 1) ^ 4u);

    std::ostringstream os;
    os << docs << ' ' << Path(L::DEFAULT) << ' ' << Path(L::NONE, "/x") << ' ' << static_cast<L>(42) << '|'
       << L::WORKERFS;
    EXPECT_EQ(os.str(), "$DOCUMENTS/a/b $DEFAULT $NONE/x |WORKERFS");
    EXPECT_EQ(FormatString("open %s", docs), "open $DOCUMENTS/a/b");
}

TEST(Path, RelativeTexts) {
    EXPECT_TRUE(IsRelativePath(""));
    EXPECT_TRUE(IsRelativePath("1:x"));
    EXPECT_TRUE(IsRelativePath("a/b"));
    EXPECT_FALSE(IsRelativePath("C:x"));
    EXPECT_FALSE(IsRelativePath("~/x"));
    EXPECT_FALSE(IsRelativePath("/x"));
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_EQ(GetPathSeparator(), '/');
}
