// The markups that scenario files carry into the session's windows, on hostile text: a talk
// page (speaker, answers), the log's reduction of a page to its answer, and the diary's
// conditional spans and tag stripping.
#include <cstdint>
#include <string>

#include "engine/window_system.h"
#include "world/quest_objective.h"
#include "session/conversation_runner.h"
#include "session/diary.h"
#include "session/talk_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DXWin::TDXWindowSystem system;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int32_t answer = 0; answer < 3; ++answer) {
        try {
            Main::ReduceToAnswer(text, answer);
        } catch (const std::exception&) {
        }
    }
    static GameData::TQuestObjective objective;
    objective.Check.Locals[size % GameData::kCheckLocals] = int32_t(size) - 8;
    try {
        std::string rest = text;
        for (int guard = 0; !rest.empty() && guard < 100000; ++guard) {
            std::string piece;
            Main::TDiaryDialog::EvaluateCondition(objective, rest, piece);
        }
    } catch (const std::exception&) {
    }
    Main::TDiaryDialog::StripTags(text);
    auto* talk = new Main::TTalkDialog(&system);
    try {
        talk->SetText(nullptr, "a", text, "b", nullptr);
    } catch (const std::exception&) {
    }
    delete talk;
    return 0;
}
