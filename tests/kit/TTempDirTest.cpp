/*
 * Checks that two folders made with one prefix differ, sit directly in the system's temporary
 * folder, and are removed with nested content when their scope ends.
 */
#include "TTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(TTempDir, EachIsAFreshFolderGoneWithWhatItHolds) {
    std::filesystem::path kept;
    {
        TTempDir one("pm-kit-"), two("pm-kit-");
        // Copied out because one is gone after the brace.
        kept = one.Path();
        EXPECT_NE(one.Path(), two.Path());
        EXPECT_TRUE(std::filesystem::is_directory(one.Path()));
        EXPECT_TRUE(std::filesystem::equivalent(one.Path().parent_path(), std::filesystem::temp_directory_path()));
        EXPECT_EQ(one.Path().filename().string().rfind("pm-kit-", 0), 0u);
        std::filesystem::create_directories(one.Path() / "sub");
        std::ofstream(one.Path() / "sub" / "file.db") << "data";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
