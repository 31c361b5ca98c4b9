// The bash completion installed with the package, run by bash as it completes a command line.
#include "tvk_process.h"

#include <algorithm>
#include <sstream>

using namespace tvktest;

namespace {

// Every call to offers() starts a new bash, which sources the completion script, fills in the
// variables bash would set for a completion and calls _tvk directly. No interactive shell is
// needed, and nothing carries over from one line to the next.
class Completion : public TvkProcess
{
protected:
    // What completing `line` (the words typed so far, the last one being completed) offers,
    // sorted, one word a line, in a folder holding a few files of each kind.
    std::string offers(const std::string &line) const
    {
        const std::string script = TOVRIK_SOURCE_DIR "/packaging/bash-completion/tvk";
        // "_" becomes $0 and the typed line $1, so bash does not parse the line as code. read
        // drops a trailing blank, so a line ending in a space gets an empty last word: "tvk build
        // " becomes tvk, build and '' with COMP_CWORD 2, while "tvk p" gives COMP_CWORD 1. The C
        // locale fixes the order to that of the bytes, which puts --help before -m on any machine.
        const Result result
            = runProgram({"/bin/bash", "-c",
                          "source '" + script
                              + "' && read -ra COMP_WORDS <<< \"$1\" && "
                                "{ [[ $1 != *' ' ]] || COMP_WORDS+=(''); } && "
                                "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _tvk && "
                                "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort",
                          "_", line},
                         "");
        // An ASSERT cannot be used in a function that returns a value, so a failed script is
        // reported here and the comparison in the test still runs.
        EXPECT_EQ(result.status, 0) << result.err;
        std::string words = result.out;
        // sort ends each word with a newline, so the text ends in a space. With an empty
        // COMPREPLY, printf still prints its format once, and the result is a single " ".
        std::replace(words.begin(), words.end(), '\n', ' ');
        return words;
    }
};

} // namespace

TEST_F(Completion, OffersCommandsOptionsAndTheFilesEachArgumentTakes)
{
    // The files are empty, so only their names can decide what is offered. The capitals in b.PNG
    // check that the case of an extension does not matter.
    for (const char *name : {"a.bmp", "b.PNG", "c.map", "d.tvk", "e.zones", "f.json"})
        writeFile(file(name), "");
    // A folder has no matching extension, yet it is expected wherever files are, since the wanted
    // file may lie inside it.
    fs::create_directory(dir / "sub");
    const struct
    {
        const char *line;
        // The whole sorted list, so a word too many fails as well as one missing; " " means that
        // nothing is offered.
        const char *offers;
    } cases[] = {
        {"tvk ",
         "--help --version at build check convert detect diff extract help info keys layout "
         "paint preview zones "},
        {"tvk p", "paint preview "},
        {"tvk help ",
         "at build check convert detect diff extract info keys layout paint preview zones "},
        {"tvk help b", "build "},
        {"tvk help build ", " "},
        {"tvk build ", "a.bmp b.PNG sub "},
        {"tvk build -", "--help -m -o "},
        {"tvk build a.bmp ", "-m -o "}, // no --help after an argument
        {"tvk build a.bmp -", "-m -o "},
        {"tvk build a.bmp -m ", "c.map sub "},
        {"tvk build a.bmp -o ", "d.tvk sub "},
        // An option given is not offered again, however its value was written.
        {"tvk build a.bmp -m c.map -", "-o "},
        {"tvk build -o d.tvk a.bmp ", "-m "},
        {"tvk build -od.tvk a.bmp -", "-m "},
        {"tvk build a.bmp -m c.map -o d.tvk ", " "},
        {"tvk build a.bmp -- ", " "},
        {"tvk build -- ", "a.bmp b.PNG sub "},
        {"tvk keys ", "--help "},
        {"tvk keys -", "--help "},
        {"tvk convert ", "a.bmp b.PNG sub "},
        {"tvk convert b.PNG -o ", "a.bmp sub "},
        {"tvk preview ", "a.bmp b.PNG d.tvk sub "},
        {"tvk preview d.tvk -o ", "b.PNG sub "},
        {"tvk preview d.tvk --scale 1", "1 10 11 12 13 14 15 16 "},
        {"tvk preview d.tvk --scale=2 -", "-m -o "},
        {"tvk extract d.tvk -p ", "a.bmp sub "},
        {"tvk extract d.tvk -p a.bmp -", "-m "},
        {"tvk paint ", "a.bmp b.PNG c.map d.tvk e.zones f.json sub "},
        {"tvk paint e.zones -", "-m -o "},
        {"tvk paint e.zones -o ", "c.map sub "},
        {"tvk paint e.zones -o c.map ", "a.bmp b.PNG c.map d.tvk e.zones f.json sub "},
        {"tvk zones --", "--help --json "},
        {"tvk zones c.map --json ", " "},
        {"tvk zones --json -", " "},
        {"tvk detect ", "a.bmp b.PNG sub "},
        {"tvk detect a.bmp -", "--max --min --tolerance -m -o "},
        {"tvk detect a.bmp -m ", "c.map sub "},
        {"tvk detect a.bmp --min ", " "},
        {"tvk detect a.bmp --min 4 ", " "},
        {"tvk detect a.bmp --min 4 4 -", "--max --tolerance -m -o "},
        {"tvk detect a.bmp -o ", "a.bmp b.PNG c.map d.tvk e.zones f.json sub "},
        {"tvk at ", "c.map d.tvk sub "},
        {"tvk at c.map ", " "},
        {"tvk diff c.map ", "c.map d.tvk sub "},
        {"tvk diff -", "--help -q "},
        {"tvk diff -q ", "c.map d.tvk sub "},
        {"tvk diff c.map d.tvk ", "-q "},
        {"tvk diff -q c.map d.tvk ", " "},
        {"tvk check c.map ", "c.map d.tvk sub "},
        {"tvk check c.map -", " "},
        {"tvk layout ", "f.json sub "},
        {"tvk layout f.json --p", "--picture "},
        {"tvk layout f.json --picture ", "a.bmp sub "},
        {"tvk layout f.json -o ", "d.tvk sub "},
        {"tvk layout f.json --map ", "c.map sub "},
        {"tvk layout f.json --height ", " "},
        {"tvk layout f.json --lock-modifiers --", "--font --height --map --picture --zones "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(offers(c.line), c.offers);
    }
}
