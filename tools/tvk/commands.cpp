/*
 * Ties the words a user types after tvk to the functions that do the work, and holds the help text
 * printed for them. A table entry joins a subcommand's name to its one-line summary, its usage,
 * the options it takes and a pointer to its run function, which gets the command line and two
 * streams and returns an int. Only the key table listing is implemented here; the other run
 * functions are just named. The options are described twice, as data and as prose in the help, and
 * nothing in the code ties the two together, so a change to one has to be made in the other as
 * well.
 */
#include "commands.h"

#include "keymap/keytable.h"

namespace tvk {

// Goes through the key codes in ascending order and asks the keymap module for the text of each
// one, so the listing holds no copy of the names and follows the table when an entry changes. The
// second stream is left unnamed because nothing is written to it; the parameter stays so that the
// function has the same signature as the others the table's run field points to. Results go to the
// stream passed in, not straight to std::cout, so the caller decides where the listing ends up.
int runKeys(const CommandLine &line, std::ostream &out, std::ostream &)
{
    // The command takes no plain arguments, hence the 0. This comes before the first line is
    // printed, so a command line refused here leaves no partial listing on out. No result is
    // looked at, so a refusal can stop the command only by leaving the function, as an exception
    // does.
    requireArguments(line, 0);
    // Codes run from 0, the code of None, to KeyCount - 1; KeyCount itself is never looked up. The
    // help of paint, info and zones speaks of codes without an entry, and paint's help gives them
    // as 113 to 127: if the size of the key table changes, this loop follows by itself but those
    // numbers in the help do not. code is an int so that the stream prints it in decimal; a char
    // type would come out as a character. With code 0, the line is a 0, a tab and the entry text.
    for (int code = 0; code < keymap::KeyCount; ++code)
        out << code << '\t' << keymap::keyEntryText(code) << '\n';
    // Reached once the loop has ended, whatever the number of entries; an empty table would print
    // nothing and still give 0. By the help texts below, 1 is the status for findings or
    // differences in check and diff, and 2 the one for a file that cannot be read or a wrong
    // command line, so neither fits a plain listing.
    return 0;
}

// The null name ends the table: new entries go above it, and a search must test for it before
// comparing names. It stands after the #endif, so it stays last with or without layout, whose
// entry and mention of runLayout vanish when TOVRIK_TVK_LAYOUT is 0 or undefined. Designators must
// keep the member order of Command. An option in inputOptions or outputOptions is also in
// valueOptions; its role belongs to the entry: -m is read by build but written by extract.
// valueCounts gives options of several words, as --min 4 4 has two. reportsFindings marks check
// and diff, whose help gives status 1 a meaning.
const Command Commands[] = {
    {.name = "keys",
     .summary = "print the key table: code, tab, entry text",
     .help = "usage: tvk keys\n"
             "\n"
             "Prints the editor's key table, one entry a line: the key code, a tab, and the\n"
             "entry text exactly as the editor's key list shows it.\n",
     .run = runKeys},
    {.name = "build",
     .summary = "make a toolbar file from a picture and a map",
     .help = "usage: tvk build PICTURE [-m KEYS.map] -o OUT.tvk\n"
             "\n"
             "Writes the toolbar file for the picture and the key map, byte for byte as the\n"
             "editor's Save Toolbar writes it. The picture is a BMP or a PNG file (told by its\n"
             "content); a PNG gives the same file as the BMP of the same pixels, its\n"
             "transparency ignored. KEYS.map must be a map file of exactly 38,400 bytes;\n"
             "without -m every cell is None. A picture taller than 120 rows gives its first\n"
             "120 rows. The editor's warnings \"Bitmap Width <> 320!\" and\n"
             "\"Bitmap Height > 120!\" go to standard error and do not fail the command.\n"
             "\n"
             "  -m KEYS.map   the key map (default: all None)\n"
             "  -o OUT.tvk    the toolbar file to write; replaced only by a complete new\n"
             "                file; - writes it to standard output\n"
             "PICTURE or KEYS.map may be -, standard input.\n",
     .valueOptions = {"-m", "-o"},
     .run = runBuild,
     .inputOptions = {"-m"},
     .outputOptions = {"-o"}},
    {.name = "extract",
     .summary = "turn a toolbar file back into a picture and a map",
     .help = "usage: tvk extract TOOLBAR.tvk [-p PICTURE.bmp] [-m KEYS.map]\n"
             "\n"
             "Turns a toolbar file back into files the editor opens: the picture as a 24-bit\n"
             "BMP of 320 x H pixels whose colours are the file's RGB565 values widened by\n"
             "repeating their top bits, and the map as a 38400-byte map file holding the\n"
             "file's H rows of key cells and None below. tvk build of the two gives back the\n"
             "same toolbar file. A file whose size is not 4 + 960 * H for its height field H\n"
             "(1 to 120) is refused. Both outputs are replaced, or neither.\n"
             "\n"
             "  -p PICTURE.bmp   where to write the picture\n"
             "  -m KEYS.map      where to write the map\n"
             "At least one of them is needed; one of them may be -, standard output.\n"
             "TOOLBAR.tvk may be -, standard input.\n",
     .valueOptions = {"-p", "-m"},
     .run = runExtract,
     .outputOptions = {"-p", "-m"}},
    {.name = "info",
     .summary = "describe a map or toolbar file and the keys it binds",
     .help = "usage: tvk info FILE\n"
             "\n"
             "Tells whether FILE is a map file (38400 bytes) or a toolbar file (4 + 960 * H\n"
             "bytes), gives its height, and lists the keys it binds: code, entry text, cells,\n"
             "locked cells and bounding box (x,y wxh). Codes that have no entry in the key\n"
             "table are flagged.\n",
     .run = runInfo},
    {.name = "zones",
     .summary = "list every key's cells as rectangles",
     .help = "usage: tvk zones FILE [--json]\n"
             "\n"
             "Lists the cells of every key as disjoint rectangles that cover them exactly,\n"
             "one a line: x y w h code locked text, where locked is 1 or 0 and text the key's\n"
             "entry text (\"?\" for a code without an entry). Cells of None that are not\n"
             "locked are left out.\n"
             "\n"
             "  --json   print a JSON array of {x, y, w, h, code, locked, text} instead\n",
     .flagOptions = {"--json"},
     .run = runZones},
    {.name = "preview",
     .summary = "draw the key zones over the picture as a PNG",
     .help = "usage: tvk preview TOOLBAR.tvk -o OUT.png [--scale N]\n"
             "       tvk preview PICTURE [-m KEYS.map] -o OUT.png [--scale N]\n"
             "\n"
             "Draws the toolbar picture (a toolbar file, or a BMP or PNG picture) enlarged,\n"
             "every key zone tinted in its key's colour and outlined, locked zones hatched,\n"
             "the key's name inside the zone where it fits, and a legend of the keys beneath.\n"
             "\n"
             "  -m KEYS.map   the key map to draw over a picture (default: all None)\n"
             "  -o OUT.png    the PNG file to write (-: standard output)\n"
             "  --scale N     the zoom, a whole number from 1 to 16 (default 3)\n"
             "TOOLBAR.tvk, PICTURE or KEYS.map may be -, standard input.\n",
     .valueOptions = {"-m", "-o", "--scale"},
     .run = runPreview,
     .inputOptions = {"-m"},
     .outputOptions = {"-o"}},
    {.name = "check",
     .summary = "report what is likely a mistake in map or toolbar files",
     .help = "usage: tvk check FILE...\n"
             "\n"
             "Reports, one line a finding as FILE:X:Y: SEVERITY: TEXT, what is likely a\n"
             "mistake:\n"
             "  error    cells whose code has no entry in the key table\n"
             "  warning  the placeholder KBD_LAST (code 100) in use\n"
             "  warning  one key split into several separate patches\n"
             "  warning  a patch of fewer than 9 cells\n"
             "  warning  a stray single cell, of a key or of None amid keys\n"
             "\n"
             "Exit status: 0 when no error was found (warnings alone leave it 0), 1 when one\n"
             "was, 2 when a file could not be read (the other files are checked all the same)\n"
             "or the command line is wrong.\n",
     .run = runCheck,
     .reportsFindings = true},
    {.name = "diff",
     .summary = "show the cells that differ between two maps or toolbars",
     .help = "usage: tvk diff [-q] A B\n"
             "\n"
             "Compares the key cells of two map or toolbar files (rows a toolbar does not hold\n"
             "count as None) and lists the differing cells grouped by old and new key, with\n"
             "counts and bounding boxes; for two toolbar files also their heights and pixels.\n"
             "\n"
             "  -q   print nothing; only the exit status tells\n"
             "\n"
             "Exit status: 0 when the files are equal, 1 when they differ, 2 when one cannot\n"
             "be read or the command line is wrong.\n",
     .flagOptions = {"-q"},
     .run = runDiff,
     .reportsFindings = true},
    {.name = "paint",
     .summary = "paint zone files into a key map, as Render paints",
     .help = "usage: tvk paint ZONES... [-m BASE.map] -o OUT.map\n"
             "\n"
             "Paints the zones of the zone files, file after file and line after line, into a\n"
             "key map, exactly as the editor's Render paints its selection rectangle: the same\n"
             "clipping to the 320 x 120 area, later zones over earlier ones. The map starts as\n"
             "BASE, a map file of exactly 38,400 bytes, or all None. ZONES \"-\" is standard\n"
             "input.\n"
             "\n"
             "A zone file holds one zone a line, as tvk zones prints them:\n"
             "  x y w h KEY [LOCK [TEXT]]\n"
             "x, y, w, h are any signed 32-bit integers; KEY is a code 0 to 127 or an entry's\n"
             "name (KBD_esc, KBD_CCI, None); LOCK is locked, 1 or 0; TEXT, when given, must be\n"
             "the entry text of the code (\"?\" for a code without an entry). \"#\" starts a\n"
             "comment. A file starting with \"[\" is the JSON array of tvk zones --json. Codes\n"
             "113 to 127 have no entry: they are taken by number only, with a warning. A line\n"
             "that is not a zone fails the command as FILE:LINE: MESSAGE, and nothing is\n"
             "written. A zone file is UTF-8, or UTF-16 with a byte order mark (as PowerShell\n"
             "writes it), at most 64 MiB. A KEY of \"?\" (a zone tvk detect could not name) is\n"
             "refused until a key name is put in its place.\n"
             "\n"
             "  -m BASE.map   the map to paint over (default: all None)\n"
             "  -o OUT.map    the map file to write; replaced only by a complete new file;\n"
             "                - writes it to standard output\n"
             "\n"
             "tvk zones M | tvk paint - -o COPY.map gives back M byte for byte.\n",
     .valueOptions = {"-m", "-o"},
     .run = runPaint,
     .inputOptions = {"-m"},
     .outputOptions = {"-o"}},
    {.name = "detect",
     .summary = "find the key caps of a picture and write them as zones",
     .help = "usage: tvk detect PICTURE [-m KEYS.map] [-o ZONES] [--tolerance N]\n"
             "                  [--min W H] [--max W H]\n"
             "\n"
             "Finds the key caps of a picture (a BMP or PNG file, read as tvk build reads\n"
             "it) and writes a zone file for tvk paint: one zone a line, by its top edge,\n"
             "then its left edge, each with a comment \"# cap N, WxH\". A cap is a region of\n"
             "one colour, with the legend it encloses and its own outline or bevel, within\n"
             "the size bounds; the background and grid lines shared by several caps are\n"
             "none. Only the toolbar area, the first 320 x 120 pixels, is read. An L-shaped\n"
             "cap (an ISO Enter) gives two zones, a cap whose box would take in another\n"
             "cap's pixels as many as cover it without them. Zones never overlap.\n"
             "A zone's key is ?, to be filled in; with -m, a cap whose cells all hold one\n"
             "key other than None gets that key. A picture without caps fails the command\n"
             "and nothing is written.\n"
             "\n"
             "  -m KEYS.map     name the caps this map binds (default: all ?)\n"
             "  -o ZONES        the zone file to write (default: standard output)\n"
             "  --tolerance N   neighbours are of one colour when no channel differs by more\n"
             "                  than N, 0 to 255 (default: 10, or more for a noisy picture)\n"
             "  --min W H       the smallest cap (default 4 4)\n"
             "  --max W H       the largest cap (default: the toolbar area)\n"
             "PICTURE or KEYS.map may be -, standard input.\n",
     .valueOptions = {"-m", "-o", "--tolerance", "--min", "--max"},
     .run = runDetect,
     .inputOptions = {"-m"},
     .outputOptions = {"-o"},
     .valueCounts = {{"--min", 2}, {"--max", 2}}},
    {.name = "at",
     .summary = "print the editor's hover readout for one cell",
     .help = "usage: tvk at FILE X Y\n"
             "\n"
             "Prints what the editor's readout shows with the pointer over cell (X, Y) of a\n"
             "map or toolbar file: \"X:Y \", the key's entry text (\"None\" for code 0) and\n"
             "\" Locked\" for a locked cell. A code without an entry fails as the editor does,\n"
             "with \"List index out of bounds (CODE)\". X must be 0 to 319 and Y 0 to 119 (or\n"
             "below a toolbar file's height).\n",
     .run = runAt},
    {.name = "convert",
     .summary = "write a PNG or BMP picture as the 24-bit BMP the editor opens",
     .help = "usage: tvk convert PICTURE -o OUT.bmp\n"
             "\n"
             "Writes the picture (a PNG or a BMP file, told by its content) as a 24-bit BMP\n"
             "file with the same pixels, which the editor's Load Bitmap opens. Transparency\n"
             "is ignored. The editor's warnings \"Bitmap Width <> 320!\" and\n"
             "\"Bitmap Height > 120!\" go to standard error and do not fail the command.\n"
             "\n"
             "  -o OUT.bmp   the BMP file to write; replaced only by a complete new file;\n"
             "               - writes it to standard output\n"
             "PICTURE may be -, standard input.\n",
     .valueOptions = {"-o"},
     .run = runConvert,
     .outputOptions = {"-o"}},
#if TOVRIK_TVK_LAYOUT
    {.name = "layout",
     .summary = "make a toolbar from a keyboard-layout-editor layout",
     .help = "usage: tvk layout LAYOUT.json [-o OUT.tvk] [--picture OUT.bmp]\n"
             "           [--map OUT.map] [--zones OUT.zones] [--height H] [--font FILE]\n"
             "           [--lock-modifiers]\n"
             "\n"
             "Reads a keyboard layout in the JSON form of keyboard-layout-editor.com, fits it\n"
             "into the 320-pixel toolbar at the largest whole number of pixels a key unit,\n"
             "draws its caps and legends and binds every key to the key table:\n"
             "  1. a legend that is an entry's name (KBD_kp5, KBD_EXIT, optionally followed by\n"
             "     \" locked\") binds the key to it and is not drawn;\n"
             "  2. legends that name one key (Esc, Q, F1, PgUp, \"%\" over \"5\", \"7\" over\n"
             "     \"Home\", a blank cap of 3 units or more for Space) bind it;\n"
             "  3. then, left to right, a lone legend two keys carry (a digit, / * - + .,\n"
             "     Enter, Shift, Ctrl, Alt) takes the main-block or left key, or, if that is\n"
             "     taken already, its keypad or right twin;\n"
             "  4. keys the list has no entry for (Print Screen, Windows, Fn) stay None; they,\n"
             "     and codes bound to several keys, are noted on standard error.\n"
             "Decals and ghosts are drawn and not bound; rotated keys are refused. A key's\n"
             "zone is its whole pitch, the gap between two caps included.\n"
             "\n"
             "  -o OUT.tvk          the toolbar file\n"
             "  --picture OUT.bmp   the picture, a 24-bit BMP\n"
             "  --map OUT.map       the key map\n"
             "  --zones OUT.zones   the zones as tvk paint reads them, with each key's legends\n"
             "  --height H          the toolbar's rows, 1 to 120 (default: the layout's own)\n"
             "  --font FILE         draw the legends with this font (default: misc-fixed)\n"
             "  --lock-modifiers    bind Shift, Ctrl and Alt locked\n"
             "At least one output; all are replaced together or not at all. LAYOUT.json or one\n"
             "output may be -, standard input or output.\n",
     .valueOptions = {"-o", "--picture", "--map", "--zones", "--height", "--font"},
     .flagOptions = {"--lock-modifiers"},
     .run = runLayout,
     .inputOptions = {"--font"},
     .outputOptions = {"-o", "--picture", "--map", "--zones"}},
#endif
    {.name = nullptr},
};

} // namespace tvk
