#include <cfloat>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/vector/loader/SWFBoundsJob.h"
#include "engine/vector/swf/testing/SWFWriter.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::xvg {
namespace {

namespace sw = swf::testing;

std::string WriteSWF(const test::TempDir& dir, const std::string& name, const sw::Bytes& tags) {
    const sw::Bytes bytes = sw::File(tags);
    const std::string file = dir / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file;
}

swf::MATRIX Translate(int32_t x, int32_t y) {
    swf::MATRIX m;
    m.translateX = x;
    m.translateY = y;
    return m;
}

TEST(SWFBoundsJobTest, ContentBoundsAreAnsweredInPixels) {
    test::TempDir dir;
    // A square of 1000 twips at (0, 0) placed twice: at the origin and 1000 twips to the right.
    const std::string file = WriteSWF(
        dir, "two.swf",
        sw::Concat({sw::SquareShapeTag(1, 0, 0, 1000), sw::TagBytes(26, sw::PlaceObject2Body(1, 1, Translate(0, 0))),
                    sw::TagBytes(26, sw::PlaceObject2Body(2, 1, Translate(1000, 0))), sw::TagBytes(1, {}),
                    sw::TagBytes(0, {})}));

    SWFBoundsCalcJobResult delivered;
    int32_t calls = 0;
    std::unique_ptr<Job> job = MakeJob(SWFBoundsCalcJob{Path(PathLocation::NONE, file)},
                                       [&](int32_t, SWFBoundsCalcJobResult r) {
                                           delivered = r;
                                           ++calls;
                                       });
    EXPECT_STREQ(job->GetName(), "SWFBoundsCalcJob");
    job->Execute();
    job->Complete();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered.error, 0);
    EXPECT_EQ(delivered.bounds, Box2f(0, 0, 100, 50));
}

TEST(SWFBoundsJobTest, EmptyAndMissingFiles) {
    test::TempDir dir;
    const std::string empty = WriteSWF(dir, "empty.swf", sw::Concat({sw::TagBytes(1, {}), sw::TagBytes(0, {})}));
    const SWFBoundsCalcJobResult nothing = SWFBoundsCalcJob::Execute({Path(PathLocation::NONE, empty)});
    EXPECT_EQ(nothing.error, 0);
    EXPECT_TRUE(nothing.bounds.IsEmpty());
    EXPECT_EQ(nothing.bounds, Box2f(FLT_MAX / 20, FLT_MAX / 20, -FLT_MAX / 20, -FLT_MAX / 20));

    test::LogCapture log;
    const SWFBoundsCalcJobResult missing =
        SWFBoundsCalcJob::Execute({Path(PathLocation::NONE, dir / "missing.swf")});
    EXPECT_NE(missing.error, 0);
    EXPECT_EQ(missing.bounds, Box2f());
    EXPECT_TRUE(log.Contains("SWFLoader::Load Could not open"));
}

}  // namespace
}  // namespace lorimo::xvg
