// Every reader test: the settings and reader components registered in the test's fresh machine,
// COM on the test thread (the user-interface thread), the data folder with the settings files a
// test puts there, and the readers' windows closed at the end.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aids/ReaderWin/MakeDataFolder.h"
#include "aids/ReaderWin/clsShowForm.h"
#include "aids/ReaderWin/modReader.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/forms/form.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"

namespace reader_test {

namespace com = vl::com;
namespace rw = vl::readerwin;

struct TRSetFile {
    std::string font = "MS Sans Serif";
    int size = 8;
    bool single = false;
    int top = 0, width = 0, height = 0, left = 0;
};

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(CONFIG_MODULE), S_OK);
        folder = rw::MakeDataFolder();
        ASSERT_FALSE(folder.empty());
        vl::forms::SetEndAction([] {});
    }
    void TearDown() override {
        reader.reset();
        vl::forms::End();
        rw::CloseWindows();
        vl::forms::SetEndAction(nullptr);
    }

    std::u16string File(std::u16string_view name) const { return vl::win::JoinPath(folder, name); }
    void Put(std::u16string_view name, const std::string& bytes) const {
        ASSERT_EQ(vl::win::files::WriteAll(File(name), bytes), ERROR_SUCCESS);
    }
    void PutTRSet(const TRSetFile& t) const {
        std::ostringstream s;
        const auto b = [](bool v) { return v ? "True" : "False"; };
        s << "[CustomTRSet]\r\nFName=" << t.font << "\r\nFSize=" << t.size
          << "\r\nFBold=False\r\nFItalic=False\r\nFUnderline=False\r\nFStrikethru=False\r\nTRPTop="
          << t.top << "\r\nTRPWidth=" << t.width << "\r\nTRPHeight=" << t.height
          << "\r\nTRPLeft=" << t.left
          << "\r\nTRTrans=False\r\nTRFloat=False\r\nTRSingle=" << b(t.single) << "\r\n";
        Put(u"TRSet.ini", s.str());
    }
    // The shipped settings.ini with the highlight colours given.
    void PutColours(std::int32_t fore, std::int32_t back) const {
        std::ifstream in(std::string(VOCALINE_SOURCE_DATA_DIR) + "/settings.ini", std::ios::binary);
        std::ostringstream shipped;
        shipped << in.rdbuf();
        std::string text = shipped.str();
        const auto set = [&](const std::string& key, std::int32_t value) {
            const auto at = text.find("\n" + key + "=");
            ASSERT_NE(at, std::string::npos) << key;
            const auto end = text.find_first_of("\r\n", at + 1);
            text.replace(at + 1, end - at - 1, key + "=" + std::to_string(value));
        };
        set("ForeCol", fore);
        set("BackCol", back);
        Put(u"settings.ini", text);
    }

    // A reader made by the component's own class code, so that the test sees its windows.
    void Create() { ASSERT_EQ(rw::CreateClsShowForm(IID__clsShowForm, reader.put_void()), S_OK); }
    HRESULT Ticker(const std::vector<std::u16string>& words) {
        return reader->put_TickerText(com::Variant(com::SafeArray::OfStrings(words)));
    }
    void Word(LONG n) { ASSERT_EQ(reader->put_WordNo(n), S_OK); }

    com::ScopedApartment apartment;
    std::u16string folder;
    com::ComPtr<_clsShowForm> reader;
};

}  // namespace reader_test
