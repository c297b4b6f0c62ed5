#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/images/ImageInfoJob.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

TEST(GetImageInfoJob, ReadsTheHeaderOrReportsAnErrorWithTheLogLine) {
    lorimo::test::TempDir dir;
    const Path png = test::WritePng(dir / "a.png", 37, 21, test::Rgba(1, 2, 3, 4));
    const GetImageInfoJobResult ok = GetImageInfoJob::Execute(GetImageInfoJob{png});
    EXPECT_EQ(ok.error, 0);
    EXPECT_EQ(ok.info.width, 37);
    EXPECT_EQ(ok.info.height, 21);
    EXPECT_EQ(ok.info.format, image::ImageFileFormat::PNG);

    std::ofstream(dir / "junk.png") << "not a picture";
    for (const std::string name : {"missing.png", "junk.png"}) {
        lorimo::test::LogCapture log;
        const Path path(PathLocation::NONE, dir / name);
        const GetImageInfoJobResult bad = GetImageInfoJob::Execute(GetImageInfoJob{path});
        EXPECT_EQ(bad.error, 1) << name;
        EXPECT_EQ(bad.info.width, 0);
        EXPECT_EQ(bad.info.height, 0);
        bool logged = false;
        for (const std::string& m : log.Messages())
            logged |= m.find("GetImageInfoJob::Execute: failed to get image info of $NONE/") != std::string::npos &&
                      m.find(name) != std::string::npos;
        EXPECT_TRUE(logged) << name;
    }
}

}  // namespace
}  // namespace lorimo::render
