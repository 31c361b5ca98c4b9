// Saving where the user may write the file but not the folder it lies in (a shared folder, a
// mounted card): the editor's saves replace the file there, as a plain save would.
#include "form_fixture.h"

#include "image/bitmap.h"

#include <fstream>
#include <sys/stat.h>

namespace {

constexpr uid_t Nobody = 65534;

// Root may write into any folder, so as root the saves run as nobody, whose files these are.
class AsTheFilesOwner
{
public:
    AsTheFilesOwner()
    {
        if (::geteuid() == 0) {
            EXPECT_EQ(::setegid(Nobody), 0);
            EXPECT_EQ(::seteuid(Nobody), 0);
            m_switched = true;
        }
    }
    ~AsTheFilesOwner()
    {
        if (m_switched) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    AsTheFilesOwner(const AsTheFilesOwner &) = delete;
    AsTheFilesOwner &operator=(const AsTheFilesOwner &) = delete;

private:
    bool m_switched = false;
};

ino_t inodeOf(const std::string &path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

std::uintmax_t sizeOf(const std::string &path)
{
    return std::filesystem::file_size(path);
}

} // namespace

TEST_F(FormTest, SavesReplaceAWritableFileInAFolderThatRefusesNewFiles)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir / "card");
    for (const char *name : {"card/kbd.map", "card/bar.tvk"}) {
        std::ofstream(path(name)) << "an older and different file";
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path(name).c_str(), Nobody, Nobody), 0);
        }
    }
    fs::permissions(dir / "card", fs::perms(::geteuid() == 0 ? 0755 : 0555));
    const ino_t mapInode = inodeOf(path("card/kbd.map"));
    const ino_t toolbarInode = inodeOf(path("card/bar.tvk"));

    KeyMap[0] = 0x85;
    form->Image1->SetPicture(image::TBitmap(320, 2, 24));
    {
        AsTheFilesOwner owner;
        app.dialogs.answer(qpath("card/kbd.map"));
        click(form->Button2);
        app.dialogs.answer(qpath("card/bar.tvk"));
        click(form->Button5);
    }
    fs::permissions(dir / "card", fs::perms::owner_all, fs::perm_options::add);

    EXPECT_TRUE(app.boxes.boxes.empty()) << app.boxes.texts().front().toStdString();
    EXPECT_EQ(sizeOf(path("card/kbd.map")), 38400u);
    EXPECT_EQ(sizeOf(path("card/bar.tvk")), 4u + 960u * 2u);
    // Written in place: the same files, and nothing beside them.
    EXPECT_EQ(inodeOf(path("card/kbd.map")), mapInode);
    EXPECT_EQ(inodeOf(path("card/bar.tvk")), toolbarInode);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "card"), fs::directory_iterator()), 2);
}
