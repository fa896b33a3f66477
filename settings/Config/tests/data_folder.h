// A data folder of its own for each test (in the test's fresh machine root), with helpers to
// put files there and read them back, and the message boxes shown since the test began.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/message_box.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::config::testing {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = win::Machine::SpecialFolderPath(win::SpecialFolder::AppData) +
                 u"\\Quillon Systems\\Vocaline\\6.0";
        ASSERT_EQ(win::files::CreateFolders(folder), ERROR_SUCCESS);
        desktop::model::ResetMessageBoxes();
    }

    std::u16string File(std::u16string_view name) const { return win::JoinPath(folder, name); }
    void Put(std::u16string_view name, std::string_view bytes) const {
        ASSERT_EQ(win::files::WriteAll(File(name), bytes), ERROR_SUCCESS);
    }
    std::optional<std::string> Get(std::u16string_view name) const {
        return win::files::ReadAll(File(name));
    }
    void PutGolden(std::u16string_view name, const char* golden) const {
        Put(name, Golden(golden));
    }

    static std::string Golden(const char* name) {
        std::ifstream in(std::string(CONFIG_GOLDEN_DIR) + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_TRUE(in.good() || in.eof()) << name;
        return bytes.str();
    }

    static std::vector<desktop::MessageBoxRecord> Boxes() {
        return desktop::model::ShownMessageBoxes();
    }

    // Exactly one message box was shown, this one.
    static void ExpectOneBox(std::u16string_view caption, std::u16string_view text,
                             std::uint32_t style) {
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, caption);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].style, style);
    }

    std::u16string folder;
};

}  // namespace vl::config::testing
