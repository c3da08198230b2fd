// The faces the Windows build lays its own beside (tests/win32/faces/linux_faces.txt) are
// what this build paints: a change of the face's rules or of the text renderer shows here
// first, and TOVRA_WRITE_FACES=1 writes the file anew.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux/LinuxPlatform.h"
#include "tests/tray/FaceCases.h"

namespace {

TEST(FacesForWindows, FixtureIsWhatLinuxPaints) {
    // Both systems must draw the same font; a stand-in would compare nothing.
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    platform::linux_::LinuxPlatform p;
    std::vector<facecases::Face> faces;
    for (const facecases::FaceCase& c : facecases::Cases()) {
        faces.push_back({c, facecases::Classify(c, facecases::Paint(c, p.rasterizer()))});
        for (const std::string& row : faces.back().Rows)
            EXPECT_EQ(row.find('?'), std::string::npos) << facecases::Header(c) << ": " << row;
    }
    std::string painted = facecases::Write(faces);
    if (std::getenv("TOVRA_WRITE_FACES")) std::ofstream(TOVRA_FACES_FILE, std::ios::binary) << painted;
    std::ifstream in(TOVRA_FACES_FILE, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), painted) << "write it anew: TOVRA_WRITE_FACES=1 tray_linux_tests "
                                      "--gtest_filter='FacesForWindows.*'";
}

}  // namespace
