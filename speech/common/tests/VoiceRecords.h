// Test helper: the voice records of an engine's Voices list, read back field by field.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "speech/common/tests/ArrayItems.h"
#include "speech/common/tests/ReadText.h"

namespace vl::speech::testing {

struct VoiceRecord {
    std::u16string name;
    std::u16string type;
    LONG id = 0;
    VARIANT_BOOL savesToMp3 = VARIANT_FALSE;
};

// The records of a VT_ARRAY|VT_DISPATCH list of IqlVoice, in array order.
inline std::vector<VoiceRecord> VoiceRecordsOf(const VARIANT& list) {
    std::vector<VoiceRecord> records;
    for (const auto& voice : ItemsOf<IqlVoice>(list)) {
        VoiceRecord record;
        if (!voice) {
            records.push_back(record);
            continue;
        }
        record.name = ReadText(voice.get(), &IqlVoice::get_Name);
        record.type = ReadText(voice.get(), &IqlVoice::get_VoiceType);
        EXPECT_EQ(voice->get_Id(&record.id), S_OK);
        EXPECT_EQ(voice->get_SupportsSavingToMp3(&record.savesToMp3), S_OK);
        records.push_back(record);
    }
    return records;
}

}  // namespace vl::speech::testing
