#include "commands.h"

#include "keymap/keytable.h"

namespace tvk {

int runKeys(const CommandLine &line, std::ostream &out, std::ostream &)
{
    requireArguments(line, 0);
    for (int code = 0; code < keymap::KeyCount; ++code)
        out << code << '\t' << keymap::keyEntryText(code) << '\n';
    return 0;
}

const Command Commands[] = {
    {"keys",
     "print the key table: code, tab, entry text",
     "usage: tvk keys\n"
     "\n"
     "Prints the editor's key table, one entry a line: the key code, a tab, and the entry\n"
     "text exactly as the editor's key list shows it.\n",
     {},
     {},
     runKeys},
    {"build",
     "make a toolbar file from a picture and a map",
     "usage: tvk build PICTURE [-m KEYS.map] -o OUT.tvk\n"
     "\n"
     "Writes the toolbar file for the picture and the key map, byte for byte as the editor's\n"
     "Save Toolbar writes it. The picture is a BMP or a PNG file (told by its content); a PNG\n"
     "gives the same file as the BMP of the same pixels, its transparency ignored. The map\n"
     "file is read as the editor's Load Map reads it, into an empty key map (a shorter file\n"
     "fills only its first cells); without -m every cell is None. A picture taller than\n"
     "120 rows gives its first 120 rows. The editor's warnings \"Bitmap Width <> 320!\" and\n"
     "\"Bitmap Height > 120!\" go to standard error and do not fail the command.\n"
     "\n"
     "  -m KEYS.map   the key map (default: all None)\n"
     "  -o OUT.tvk    the toolbar file to write; replaced only by a complete new file;\n"
     "                - writes it to standard output\n"
     "PICTURE or KEYS.map may be -, standard input.\n",
     {"-m", "-o"},
     {},
     runBuild,
     {"-m"},
     {"-o"}},
    {"extract",
     "turn a toolbar file back into a picture and a map",
     "usage: tvk extract TOOLBAR.tvk [-p PICTURE.bmp] [-m KEYS.map]\n"
     "\n"
     "Turns a toolbar file back into files the editor opens: the picture as a 24-bit BMP of\n"
     "320 x H pixels whose colours are the file's RGB565 values widened by repeating their top\n"
     "bits, and the map as a 38400-byte map file holding the file's H rows of key cells and\n"
     "None below. tvk build of the two gives back the same toolbar file. A file whose size is\n"
     "not 4 + 960 * H for its height field H (1 to 120) is refused.\n"
     "\n"
     "  -p PICTURE.bmp   where to write the picture\n"
     "  -m KEYS.map      where to write the map\n"
     "At least one of them is needed; one of them may be -, standard output. TOOLBAR.tvk\n"
     "may be -, standard input.\n",
     {"-p", "-m"},
     {},
     runExtract,
     {},
     {"-p", "-m"}},
    {"info",
     "describe a map or toolbar file and the keys it binds",
     "usage: tvk info FILE\n"
     "\n"
     "Tells whether FILE is a map file (38400 bytes) or a toolbar file (4 + 960 * H bytes),\n"
     "gives its height, and lists the keys it binds: code, entry text, cells, locked cells and\n"
     "bounding box (x,y wxh). Codes that have no entry in the key table are flagged.\n",
     {},
     {},
     runInfo},
    {"zones",
     "list every key's cells as rectangles",
     "usage: tvk zones FILE [--json]\n"
     "\n"
     "Lists the cells of every key as disjoint rectangles that cover them exactly, one a line:\n"
     "x y w h code locked text, where locked is 1 or 0 and text the key's entry text (\"?\" for\n"
     "a code without an entry). Cells of None that are not locked are left out.\n"
     "\n"
     "  --json   print a JSON array of {x, y, w, h, code, locked, text} instead\n",
     {},
     {"--json"},
     runZones},
    {"preview",
     "draw the key zones over the picture as a PNG",
     "usage: tvk preview (TOOLBAR.tvk | PICTURE [-m KEYS.map]) -o OUT.png [--scale N]\n"
     "\n"
     "Draws the toolbar picture (a toolbar file, or a BMP or PNG picture) enlarged, every\n"
     "key zone tinted in its key's colour and outlined, locked zones hatched, the key's name\n"
     "inside the zone where it fits, and a legend of the keys beneath.\n"
     "\n"
     "  -m KEYS.map   the key map to draw over a picture (default: all None)\n"
     "  -o OUT.png    the PNG file to write (-: standard output)\n"
     "  --scale N     the zoom, a whole number from 1 to 16 (default 3)\n"
     "TOOLBAR.tvk, PICTURE or KEYS.map may be -, standard input.\n",
     {"-m", "-o", "--scale"},
     {},
     runPreview,
     {"-m"},
     {"-o"}},
    {"check",
     "report what is likely a mistake in map or toolbar files",
     "usage: tvk check FILE...\n"
     "\n"
     "Reports, one line a finding as FILE:X:Y: SEVERITY: TEXT, what is likely a mistake:\n"
     "  error    cells whose code has no entry in the key table\n"
     "  warning  the placeholder KBD_LAST (code 100) in use\n"
     "  warning  one key split into several separate patches\n"
     "  warning  a patch of fewer than 9 cells\n"
     "  warning  a stray single cell, of a key or of None amid keys\n"
     "Exits with 1 when an error was found or a file could not be read.\n",
     {},
     {},
     runCheck},
    {"diff",
     "show the cells that differ between two maps or toolbars",
     "usage: tvk diff A B\n"
     "\n"
     "Compares the key cells of two map or toolbar files (rows a toolbar does not hold count\n"
     "as None) and lists the differing cells grouped by old and new key, with counts and\n"
     "bounding boxes; for two toolbar files also their heights and pixels. Exits with 0 when\n"
     "they are equal and 1 when they differ.\n",
     {},
     {},
     runDiff},
    {"paint",
     "paint zone files into a key map, as Render paints",
     "usage: tvk paint ZONES... [-m BASE.map] -o OUT.map\n"
     "\n"
     "Paints the zones of the zone files, file after file and line after line, into a key\n"
     "map, exactly as the editor's Render paints its selection rectangle: the same clipping\n"
     "to the 320 x 120 area, later zones over earlier ones. The map starts as BASE, read as\n"
     "Load Map reads it, or all None. ZONES \"-\" is standard input.\n"
     "\n"
     "A zone file holds one zone a line, as tvk zones prints them:\n"
     "  x y w h KEY [LOCK [TEXT]]\n"
     "x, y, w, h are any signed 32-bit integers; KEY is a code 0 to 127 or an entry's name\n"
     "(KBD_esc, KBD_CCI, None); LOCK is locked, 1 or 0; TEXT, when given, must be the entry\n"
     "text of the code (\"?\" for a code without an entry). \"#\" starts a comment. A file\n"
     "starting with \"[\" is the JSON array of tvk zones --json. Codes 113 to 127 have no\n"
     "entry: they are taken by number only, with a warning. A line that is not a zone fails\n"
     "the command as FILE:LINE: MESSAGE, and nothing is written.\n"
     "\n"
     "  -m BASE.map   the map to paint over (default: all None)\n"
     "  -o OUT.map    the map file to write; replaced only by a complete new file;\n"
     "                - writes it to standard output\n"
     "\n"
     "tvk zones M | tvk paint - -o COPY.map gives back M byte for byte.\n",
     {"-m", "-o"},
     {},
     runPaint,
     {"-m"},
     {"-o"}},
    {"detect",
     "find the key caps of a picture and write them as zones",
     "usage: tvk detect PICTURE [-m KEYS.map] [-o ZONES] [--tolerance N]\n"
     "                  [--min WxH] [--max WxH]\n"
     "\n"
     "Finds the key caps of a picture (a BMP or PNG file, read as tvk build reads\n"
     "it) and writes a zone file for tvk paint: one zone a line, by its top edge,\n"
     "then its left edge, each with a comment \"# cap N, WxH\". A cap is a region of\n"
     "one colour, with the legend it encloses and its own outline or bevel, within\n"
     "the size bounds; the background and grid lines shared by several caps are\n"
     "none. An L-shaped cap (an ISO Enter) gives two zones. Zones never overlap.\n"
     "A zone's key is ?, to be filled in; with -m, a cap whose cells all hold one\n"
     "key other than None gets that key. A picture without caps fails the command\n"
     "and nothing is written.\n"
     "\n"
     "  -m KEYS.map     name the caps this map binds (default: all ?)\n"
     "  -o ZONES        the zone file to write (default: standard output)\n"
     "  --tolerance N   neighbours are of one colour when no channel differs by more\n"
     "                  than N, 0 to 255 (default 10)\n"
     "  --min WxH       the smallest cap (default 4x4)\n"
     "  --max WxH       the largest cap (default: half the picture's width and height)\n"
     "PICTURE or KEYS.map may be -, standard input.\n",
     {"-m", "-o", "--tolerance", "--min", "--max"},
     {},
     runDetect,
     {"-m"},
     {"-o"}},
    {"at",
     "print the editor's hover readout for one cell",
     "usage: tvk at FILE X Y\n"
     "\n"
     "Prints what the editor's readout shows with the pointer over cell (X, Y) of a map or\n"
     "toolbar file: \"X:Y \", the key's entry text (\"None\" for code 0) and \" Locked\" for a\n"
     "locked cell. A code without an entry fails as the editor does, with \"List index out of\n"
     "bounds (CODE)\". X must be 0 to 319 and Y 0 to 119 (or below a toolbar file's height).\n",
     {},
     {},
     runAt},
    {"convert",
     "write a PNG or BMP picture as the 24-bit BMP the editor opens",
     "usage: tvk convert PICTURE -o OUT.bmp\n"
     "\n"
     "Writes the picture (a PNG or a BMP file, told by its content) as a 24-bit BMP file with\n"
     "the same pixels, which the editor's Load Bitmap opens. Transparency is ignored. The\n"
     "editor's warnings \"Bitmap Width <> 320!\" and \"Bitmap Height > 120!\" go to standard\n"
     "error and do not fail the command.\n"
     "\n"
     "  -o OUT.bmp   the BMP file to write; replaced only by a complete new file;\n"
     "               - writes it to standard output\n"
     "PICTURE may be -, standard input.\n",
     {"-o"},
     {},
     runConvert,
     {},
     {"-o"}},
    {nullptr, nullptr, nullptr, {}, {}, nullptr},
};

} // namespace tvk
