// preview: the key zones drawn over the toolbar picture, for a reviewer's eyes.
#include "commands.h"
#include "pictureinput.h"

#include "image/picture.h"
#include "image/pngwriter.h"
#include "keymap/preview.h"
#include "keymap/toolbarreader.h"
#include "platform/filestream.h"

#include <utility>
#include <vector>

namespace tvk {

namespace {

keymap::PreviewSource readSource(const CommandLine &line, std::ostream &err)
{
    const std::string &path = line.arguments[0];
    const auto noMap = [&line] {
        if (line.has("-m"))
            throw UsageError("-m goes with a picture, not with a toolbar file");
    };
    // A pipe or standard input can be read only once: it is told apart by its first bytes, and
    // read on as the picture or the toolbar file they begin.
    platform::FileReader reader(path);
    if (!reader.regular()) {
        std::vector<std::uint8_t> start = image::readStreamStart(reader);
        if (image::isPicture(start)) {
            const PictureAndMap input
                = withMap(decodePicture(image::readStreamRest(reader, std::move(start)), path, err),
                          path, mapPath(line), err);
            return keymap::previewOfPicture(input.picture, input.map, input.rows);
        }
        noMap();
        return keymap::previewOfToolbar(keymap::readToolbarFile(reader, std::move(start)));
    }
    if (image::isPictureFile(path)) {
        const PictureAndMap input = readPictureAndMap(path, mapPath(line), err);
        return keymap::previewOfPicture(input.picture, input.map, input.rows);
    }
    noMap();
    return keymap::previewOfToolbar(keymap::readToolbarFile(reader, {}));
}

int parseScale(const CommandLine &line)
{
    if (!line.has("--scale"))
        return 3;
    const std::string text = line.value("--scale");
    const auto scale = wholeNumberIn(text, 1, keymap::MaxPreviewScale);
    if (!scale)
        throw UsageError("--scale takes a whole number from 1 to 16, not '" + text + "'");
    return *scale;
}

} // namespace

int runPreview(const CommandLine &line, std::ostream &, std::ostream &err)
{
    requireArguments(line, 1);
    if (!line.has("-o"))
        throw UsageError("missing -o OUT.png");
    const int scale = parseScale(line);
    const keymap::PreviewSource source = readSource(line, err);
    const auto png = image::encodePng(keymap::renderPreview(source, scale));
    platform::writeWholeFile(line.value("-o"), png.data(), png.size());
    return 0;
}

} // namespace tvk
