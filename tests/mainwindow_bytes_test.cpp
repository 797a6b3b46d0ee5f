// Every byte a story may hold comes back unchanged: through the editor to the disk, and through a
// play to the result screen.

#include "tests/TestSupport.h"

#include "controls/Application.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

// Every byte from 0x01 to 0xFF but CR, LF and the star, in lines short enough not to wrap.
std::vector<std::string> EveryByteLines() {
    std::vector<std::string> lines(1);
    for (int b = 0x01; b <= 0xFF; ++b) {
        if (b == '\r' || b == '\n' || b == '*') continue;
        if (lines.back().size() == 12) lines.emplace_back();
        lines.back().push_back(static_cast<char>(b));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

class EveryByteTest : public ProgramTest {};

TEST_F(EveryByteTest, AStoryOpenedAndSavedUnchangedKeepsEveryByte) {
    std::string bytes = Joined(EveryByteLines()) + "a star * too, and a no-break\xA0space\r\n";
    dir->Write("ZOO.DAT", bytes);
    StartProgram();
    LoadStory(*Form1->Memo1, "ZOO");
    SaveStory(*Form1->Memo1, "ZOO");
    EXPECT_EQ(Printable(dir->Read("ZOO.DAT")), Printable(bytes));
}

TEST_F(EveryByteTest, APlayCopiesEveryByteAndThePickedWordToTheResultScreen) {
    std::vector<std::string> lines = EveryByteLines();
    dir->Write("ZOO.DAT", Joined(lines) + "the\xA0*noun*\xA0"
                                          "end\r\n");
    dir->Write("wordtype.w", "noun\r\n");
    dir->Write("wordlist.0", "ice\xA0"
                             "cream\r\n");
    StartProgram();
    Application->Dispatch([] { Form1->Playgame1->Click(); });

    std::vector<std::string> expected = lines;
    expected.push_back("the\xA0 ICE\xA0"
                       "CREAM \xA0"
                       "end");
    EXPECT_TRUE(Form1->Memo1->Visible());
    std::vector<std::string> shown = TextLines(Form1->Memo1->Text());
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Printable(shown[i]), Printable(expected[i])) << i;
}

} // namespace
