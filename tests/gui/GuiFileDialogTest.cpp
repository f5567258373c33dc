// The open-file dialog in a window of its own, made modal over a main
// window and driven through routed events on a temporary directory tree:
// children and the drive combo, the listing (filters, hidden entries,
// links, sorting, ".."), clicks and double clicks, navigation and its
// warnings, the acceptance rules, cancel, the close command that reaches
// the application, the German texts and what the dialog draws.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "EnvGuard.h"
#include "GuiButton.h"
#include "GuiComboBox.h"
#include "GuiComboBoxDropDown.h"
#include "GuiEvents.h"
#include "GuiLabel.h"
#include "GuiListCtrl.h"
#include "GuiOpenFileDialog.h"
#include "GuiTextCtrl.h"
#include "GuiTranslation.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"
#include "Translation.h"

using namespace guitest;
namespace fs = std::filesystem;

namespace {

// Dialog size passed to createAppDialogAs. The child rectangles expected below are written
// relative to it, so changing either value moves every layout expectation. For example, the OK
// button's x is 560 - 218 = 342.
constexpr int kDialogW = 560;
constexpr int kDialogH = 460;

// A directory tree under the system's temporary directory, removed with
// everything in it at the end.
class TempTree {
 public:
  // mkdtemp rewrites the trailing X's in place, so it needs the writable buffer from
  // pattern.data(). If it fails, mRoot stays empty and ok() reports false. The root is made
  // canonical so it compares equal to the dialog's canonical currentDir even when the temporary
  // directory is reached through a link.
  TempTree() {
    std::string pattern = (fs::temp_directory_path() / "trelvano-dialog-XXXXXX").string();
    if (mkdtemp(pattern.data())) mRoot = fs::canonical(pattern).string();
  }
  // Nothing to remove when the constructor could not create the directory.
  ~TempTree() {
    if (mRoot.empty()) return;
    std::error_code ec;
    // A directory without permissions could not be emptied.
    for (const std::string& locked : mLocked) fs::permissions(locked, fs::perms::owner_all, ec);
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(mRoot, ec);
  }
  // Copies are forbidden because each copy's destructor would remove the same tree.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  bool ok() const { return !mRoot.empty(); }
  const std::string& root() const { return mRoot; }
  // Joins with a plain "/" and no normalising, so a relative part such as "linkdir/../sub/./"
  // reaches the dialog exactly as written.
  std::string path(const std::string& rel) const { return mRoot + "/" + rel; }

  // Every file gets the same small content. An existing file of that name is truncated and
  // rewritten.
  void file(const std::string& rel) { std::ofstream(path(rel)) << "<gpx/>\n"; }
  // create_directories builds missing intermediate levels, so "outer/gone/deeper" is made in one
  // call. A directory that already exists is not an error.
  void dir(const std::string& rel) { fs::create_directories(path(rel)); }
  // The target is stored as given. A relative target resolves against the link's own directory, so
  // "sub" points at the tree's sub, and a target that does not exist gives a dangling link.
  void link(const std::string& target, const std::string& rel) { fs::create_symlink(target, path(rel)); }
  // Strips every permission from the new directory and records it, so the destructor can restore
  // owner rights before removing the tree.
  void lock(const std::string& rel) {
    dir(rel);
    fs::permissions(path(rel), fs::perms::none);
    mLocked.push_back(path(rel));
  }

 private:
  // Absolute canonical path of the tree; empty when creation failed.
  std::string mRoot;
  // Absolute paths of directories whose permissions were removed by lock().
  std::vector<std::string> mLocked;
};

// What the application learns when a dialog closes.
struct Closed {
  // source_id of the GUI_CMD_MODAL_CLOSED command; stays -1 only if no such command arrived.
  int result = -1;
  GuiObject* source = nullptr;
  // accepted and path are filled only when the closing source is a GuiFileDialog; otherwise they
  // keep these defaults.
  bool accepted = false;
  std::string path;
};

// Each test gets a fresh tree, engine and main window. Members are destroyed in reverse order, so
// the engine and its windows go before the tree's directory is removed.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, since every test needs the tree.
    ASSERT_TRUE(tree.ok()) << "no temporary directory";
    // English first, so the texts compared in most tests are the English ones; some tests switch
    // to German themselves.
    GuiSetLanguage("en");
    // The names cover an upper-case extension, no extension, a file named like an extension, a
    // double extension, a space, a non-ASCII name and a hidden file. Each of these has its own
    // expected place in or out of the listing.
    for (const char* name : {"alpha.gpx", "Beta.GPX", "notes.txt", "map.osm", "Data.XML", "README",
                             "gpx", "archive.gpx.txt", "with space.gpx", "Z\xC3\xBCrich.gpx",
                             ".hidden.gpx"}) {
      tree.file(name);
    }
    // The directory named like a GPX file shows that directories are listed whatever the filters;
    // the hidden one must never be listed.
    for (const char* name : {"sub", "-dash", "\xC3\xA4-dir", ".hiddendir", "folder.gpx"}) tree.dir(name);
    tree.file("sub/inner.gpx");
    tree.file(".hiddendir/x.gpx");
    // Four links: to a directory, to a file, and one dangling link of each kind. The listing must
    // treat them differently.
    tree.link("sub", "linkdir");
    tree.link("alpha.gpx", "linkfile.gpx");
    tree.link("nowhere.gpx", "dangling.gpx");
    tree.link("missing-dir", "danglingdir");

    // The main window the dialog is made modal over; the global is cleared again in TearDown.
    main = engine.openWindow(400, 300, "main");
    ASSERT_NE(main, nullptr);
    MainAppWindow = main;
    // The application's part: the toolkit's modal rules hand the dialog
    // its commands, and a closed dialog is read and its window destroyed.
    engine.eventHook = [this](AppWindow* window, GuiEvent& e) {
      // Only commands matter to the application here; every other event is left alone.
      if (e.type != GE_Command) return;
      // The close notice is handled here rather than by the modal rules. The dialog's result and
      // path are read before its window is asked to be destroyed.
      if (e.cmd.cmd_id == GUI_CMD_MODAL_CLOSED) {
        Closed c;
        c.result = e.cmd.source_id;
        c.source = e.cmd.source;
        if (auto* fd = dynamic_cast<GuiFileDialog*>(e.cmd.source)) {
          c.accepted = fd->wasAccepted();
          c.path = fd->getSelectedPath();
        }
        closed.push_back(c);
        // Destroys the window the command arrived on, which is the dialog's own. After this
        // dialogOpen() reports false.
        engine.requestDestroy(e.window_id);
        return;
      }
      // Every other command goes through the engine's modal rules, which pass the dialog its
      // button and window commands.
      engine.applyModalRules(window, e);
    };
  }

  void TearDown() override {
    // Leaves no pointer to this test's main window behind for the next test.
    MainAppWindow = nullptr;
    // Resets the translation state and registers the embedded catalogs again, so a test that
    // switched to German does not affect the next one.
    sxTrReset();
    GuiRegisterEmbeddedCatalogs();
  }

  // Opens the dialog as the application does and makes it modal.
  void open(const std::string& startDir, std::vector<std::string> filters = {".gpx"}) {
    AppWindow* window = GuiEngine::createAppDialogAs<GuiOpenFileDialog>(
        &engine, "Open GPX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogW, kDialogH,
        startDir, filters);
    ASSERT_NE(window, nullptr);
    dialogId = window->id;
    dialog = dynamic_cast<GuiOpenFileDialog*>(window->main_window);
    ASSERT_NE(dialog, nullptr);
    // Accepting and cancelling close the dialog only while it is modal, as
    // DialogThatIsNotModalDoesNotClose checks.
    engine.openModal(dialog);
  }

  // The id stays in engine.windows until the application's hook has destroyed the window after a
  // close.
  bool dialogOpen() const { return engine.windows.count(dialogId) == 1; }

  void send(SDL_Event e) { engine.routeEvent(e); }
  void clickAt(int px, int py, Uint8 clicks = 1) {
    send(button(SDL_MOUSEBUTTONDOWN, dialogId, px, py, SDL_BUTTON_LEFT, clicks));
    // The press alone may close the dialog (for example a double click on a file). The release is
    // sent only while the window still exists.
    if (dialogOpen()) send(button(SDL_MOUSEBUTTONUP, dialogId, px, py, SDL_BUTTON_LEFT, clicks));
  }
  void clickButton(const GuiButton* b) { clickAt(b->x + b->w / 2, b->y + b->h / 2); }

  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    // Row texts in list order; directories appear in brackets, such as "[sub]".
    for (const GuiListCtrl::Item& item : dialog->fileList->items) out.push_back(item.text);
    return out;
  }
  int rowOf(const std::string& text) const {
    const std::vector<std::string> all = rows();
    const auto found = std::find(all.begin(), all.end(), text);
    // Index of the first row with exactly this text, or -1 when it is not listed.
    return found == all.end() ? -1 : int(found - all.begin());
  }
  // A point inside a row (the trees here fit the list without scrolling).
  SDL_Point rowPoint(int index) const {
    const GuiListCtrl* list = dialog->fileList;
    // Row top plus half a row, minus the scroll offset. With the list at y 40, rows 20 high and no
    // scroll, row 3 gives 40 + 60 + 10 = 110. The x is 30 pixels in, clear of the list's edge.
    const int y = list->y + index * list->itemHeight - list->scroll.offsetY() + list->itemHeight / 2;
    EXPECT_LT(y, list->y + list->viewHeight()) << "row " << index << " is out of view";
    return SDL_Point{list->x + 30, y};
  }
  void clickRow(const std::string& text, Uint8 clicks = 1) {
    const int index = rowOf(text);
    // A missing row ends only this helper, and the test carries on with the failure recorded.
    ASSERT_GE(index, 0) << text << " is not listed";
    const SDL_Point p = rowPoint(index);
    clickAt(p.x, p.y, clicks);
  }
  // A press with click count 1 and then one with count 2 on the same row, the way SDL reports a
  // real double click. The dialog also needs the previous press to have been on that row.
  void doubleClickRow(const std::string& text) {
    clickRow(text, 1);
    clickRow(text, 2);
  }

  // Replaces the file-name field's text the way a user does: a click into
  // the field, Ctrl+A, then typed text (in pieces that fit an SDL text
  // event, cut between characters).
  void typeName(const std::string& name) {
    GuiTextCtrl* field = dialog->filenameField;
    // Clicking near the field's right end gives it the focus, so the key and text events that
    // follow reach it.
    clickAt(field->x + field->w - 3, field->y + field->h / 2);
    // Ctrl+A selects the whole old text, so the first text event replaces it instead of appending.
    send(key(dialogId, SDLK_a, KMOD_CTRL));
    size_t start = 0;
    while (start < name.size()) {
      size_t end = std::min(name.size(), start + 24);
      while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
      send(text(dialogId, name.substr(start, end - start).c_str()));
      start = end;
    }
    // With nothing to type, Delete removes the selection made by Ctrl+A and leaves the field
    // empty.
    if (name.empty()) send(key(dialogId, SDLK_DELETE));
  }

  // The dialog drawn as a frame draws it, read back; saved as NAME in
  // TRELVANO_SCREENSHOT_DIR when that is set.
  PixelProbe rendered(const std::string& name) {
    AppWindow* window = engine.windows.at(dialogId);
    // update runs before render so time-driven state is current in the frame that is read back.
    dialog->update(SDL_GetTicks());
    dialog->render(window->renderer);
    PixelProbe probe(window->renderer);
    if (const char* dir = std::getenv("TRELVANO_SCREENSHOT_DIR")) {
      // A failed save is a non-fatal expectation, so the pixel checks still run.
      EXPECT_TRUE(probe.savePng(std::string(dir) + "/" + name));
    }
    return probe;
  }

  // Picks a drive item in the combo's drop-down with two clicks.
  void pickDrive(const std::string& label) { pickFrom(dialog->driveCombo, label); }

  // Picks an item of a combo box in its drop-down with two clicks.
  void pickFrom(GuiComboBox* combo, const std::string& label) {
    ASSERT_NE(combo, nullptr) << "no combo box";
    int index = -1;
    for (int i = 0; i < combo->count(); ++i) {
      // The loop does not stop at a match, so with duplicate labels the last one is picked.
      if (combo->items[size_t(i)].label == label) index = i;
    }
    ASSERT_GE(index, 0) << label << " is not offered";
    // The first click opens the drop-down; its list exists only afterwards.
    clickAt(combo->x + 20, combo->y + combo->h / 2);
    const GuiListCtrl* drop = combo->getDropDown();
    ASSERT_NE(drop, nullptr) << "the drop-down did not open";
    // Assumes the drop-down is not scrolled: row index times row height plus half a row below its
    // top.
    clickAt(drop->x + 20, drop->y + index * drop->itemHeight + drop->itemHeight / 2);
  }

  // Declared first so it is built before the engine and destroyed after it.
  TempTree tree;
  HeadlessEngine engine;
  AppWindow* main = nullptr;
  GuiOpenFileDialog* dialog = nullptr;
  // Window id of the dialog; the key for dialogOpen() and the target of every routed event.
  Uint32 dialogId = 0;
  // One entry per close notice the application hook received, in order.
  std::vector<Closed> closed;
};

// ---------------------------------------------------------------------------
// Construction

struct ChildCase {
  const char* name;
  const char* className;
  // Expected rectangle of the child, compared field by field.
  SDL_Rect rect;
};

// With the 560x460 dialog, the list is 347 high, the name field sits at y 395 and the buttons at y
// 425. OK spans 342 to 442 and Cancel starts at 450.
TEST_F(FileDialogTest, ChildrenHaveTheirNamesPlacesAndTexts) {
  open(tree.root());
  EXPECT_STREQ(dialog->className(), "GuiOpenFileDialog");
  const ChildCase cases[] = {
      {"drive", "GuiComboBox", {10, 10, 140, 22}},
      {"files", "GuiListCtrl", {10, 40, kDialogW - 20, kDialogH - 113}},
      {"filename", "GuiTextCtrl", {10, kDialogH - 65, kDialogW - 20, 22}},
      {"ok", "GuiButton", {kDialogW - 218, kDialogH - 35, 100, 25}},
      {"cancel", "GuiButton", {kDialogW - 110, kDialogH - 35, 100, 25}},
  };
  for (const ChildCase& c : cases) {
    GuiObject* child = dialog->findByName(c.name);
    ASSERT_NE(child, nullptr) << c.name;
    EXPECT_STREQ(child->className(), c.className) << c.name;
    const SDL_Rect r = child->rect();
    EXPECT_TRUE(r.x == c.rect.x && r.y == c.rect.y && r.w == c.rect.w && r.h == c.rect.h)
        << c.name << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  // These ids are what the application later sees as the close result, e.g. GUI_ID_MODAL_OK after
  // an accept.
  EXPECT_EQ(dialog->acceptButton->id, GUI_ID_MODAL_OK);
  EXPECT_EQ(dialog->cancelButton->id, GUI_ID_MODAL_CANCEL);
  EXPECT_EQ(dialog->acceptButton->text, "Open");
  EXPECT_EQ(dialog->cancelButton->text, "Cancel");
  const SDL_Rect path = dialog->pathLabel->rect();
  // The path label starts at 158, 8 pixels right of the drive combo's right edge at 150, and ends
  // 10 pixels from the dialog's edge.
  EXPECT_TRUE(path.x == 158 && path.y == 10 && path.w == kDialogW - 168 && path.h == 22);
  const SDL_Rect warning = dialog->warningLabel->rect();
  // Width 560 - 236 = 324 puts the warning's right edge at 334, left of the OK button at 342.
  EXPECT_TRUE(warning.x == 10 && warning.y == kDialogH - 35 && warning.w == kDialogW - 236);
  EXPECT_EQ(dialog->pathLabel->text, tree.root());
  EXPECT_EQ(dialog->pathLabel->tooltip, tree.root());
  EXPECT_EQ(dialog->currentDir, tree.root());
  EXPECT_EQ(dialog->getWarningText(), "");
  EXPECT_EQ(dialog->getFilenameText(), "");
  EXPECT_FALSE(dialog->wasAccepted());
  EXPECT_EQ(dialog->getSelectedPath(), "");
  // -1 means no row has been pressed yet.
  EXPECT_EQ(dialog->lastClickIndex, -1);
}

TEST_F(FileDialogTest, StartDirectoryIsMadeCanonical) {
  // The link, the ".." and the "." are all resolved; only the canonical sub is kept.
  open(tree.path("linkdir/../sub/./"));
  EXPECT_EQ(dialog->currentDir, tree.path("sub"));
}

TEST_F(FileDialogTest, EmptyStartDirectoryMeansTheWorkingDirectory) {
  // An empty start directory falls back to the process's working directory.
  open("");
  EXPECT_EQ(dialog->currentDir, fs::current_path().string());
}

TEST_F(FileDialogTest, MissingStartDirectoryShowsTheWarningAndAnEmptyList) {
  open(tree.path("missing"));
  EXPECT_EQ(dialog->getWarningText(), "Cannot read directory: " + tree.path("missing"));
  // Not even a "[..]" row is listed for a start directory that cannot be read.
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(dialog->entries.empty());
}

struct DriveCase {
  const char* label;
  // Null means HOME is removed from the environment rather than set to an empty string.
  const char* home;  // null: unset
  std::vector<std::string> items;
};

// Used by gtest when it prints a parameter, so failures name the case by its label.
void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.label; }

class DriveComboTest : public FileDialogTest, public ::testing::WithParamInterface<DriveCase> {};

// A home item appears only when HOME is set and non-empty; item ids equal their indices. Selecting
// the first item at construction sends no COMBOBOX_CHANGED command.
TEST_P(DriveComboTest, OffersHomeTmpAndOptAndSelectsTheFirstSilently) {
  EnvGuard env;
  env.set("HOME", GetParam().home);
  open(tree.root());
  GuiComboBox* combo = dialog->driveCombo;
  ASSERT_EQ(combo->count(), int(GetParam().items.size()));
  for (int i = 0; i < combo->count(); ++i) {
    EXPECT_EQ(combo->items[size_t(i)].label, GetParam().items[size_t(i)]);
    EXPECT_EQ(combo->items[size_t(i)].id, i);
  }
  EXPECT_EQ(combo->getSelectedIndex(), 0);
  EXPECT_EQ(engine.countCommands(GUI_CMD_COMBOBOX_CHANGED), 0);
}

// The lambda turns each label into the test name's suffix; gtest needs these to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Home, DriveComboTest,
    ::testing::Values(DriveCase{"set", "/home/someone", {"/home/someone", "/tmp", "/opt"}},
                      DriveCase{"empty", "", {"/tmp", "/opt"}},
                      DriveCase{"unset", nullptr, {"/tmp", "/opt"}}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Listing

struct ListingCase {
  // Name of the case, used as the test-name suffix.
  const char* label;
  // Extensions handed to the dialog; empty means no filtering.
  std::vector<std::string> filters;
  // The file rows expected after the directory rows, in their sorted order.
  std::vector<std::string> files;
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.label; }

class ListingTest : public FileDialogTest, public ::testing::WithParamInterface<ListingCase> {};

// Directories, whatever the filters: ".." first even where a name sorts
// before it ("-dash"), then by bytes (UTF-8 after ASCII); links to
// directories are directories; hidden and dangling entries are left out.
const std::vector<std::string> kDirectoryRows = {"[..]",       "[-dash]", "[folder.gpx]", "[linkdir]",
                                                 "[sub]",      "[\xC3\xA4-dir]"};

// Each item's id equals its index in entries, and the first kDirectoryRows.size() entries, and
// only those, are directories.
TEST_P(ListingTest, DirectoriesThenMatchingFilesEachSortedByBytes) {
  open(tree.root(), GetParam().filters);
  std::vector<std::string> expected = kDirectoryRows;
  expected.insert(expected.end(), GetParam().files.begin(), GetParam().files.end());
  EXPECT_EQ(rows(), expected);
  ASSERT_EQ(dialog->entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const GuiFileDialog::DirEntry& entry = dialog->entries[i];
    EXPECT_EQ(dialog->fileList->items[i].id, int(i));
    EXPECT_EQ(entry.isDirectory, i < kDirectoryRows.size()) << entry.name;
    EXPECT_EQ(entry.isDirectory ? "[" + entry.name + "]" : entry.name, expected[i]);
  }
}

// Matching ignores case both ways and looks only at the last extension, so "archive.gpx.txt" and
// the file named "gpx" fail ".gpx". Hidden files and dangling links are never listed. Byte order
// puts upper-case names before "alpha.gpx".
INSTANTIATE_TEST_SUITE_P(
    Filters, ListingTest,
    ::testing::Values(
        ListingCase{"gpx",
                    {".gpx"},
                    {"Beta.GPX", "Z\xC3\xBCrich.gpx", "alpha.gpx", "linkfile.gpx", "with space.gpx"}},
        ListingCase{"upperCaseFilter",
                    {".GPX"},
                    {"Beta.GPX", "Z\xC3\xBCrich.gpx", "alpha.gpx", "linkfile.gpx", "with space.gpx"}},
        ListingCase{"map", {".osm", ".xml"}, {"Data.XML", "map.osm"}},
        ListingCase{"none", {".kml"}, {}},
        ListingCase{"all",
                    {},
                    {"Beta.GPX", "Data.XML", "README", "Z\xC3\xBCrich.gpx", "alpha.gpx", "archive.gpx.txt",
                     "gpx", "linkfile.gpx", "map.osm", "notes.txt", "with space.gpx"}}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.label); });

TEST_F(FileDialogTest, RootHasNoParentEntry) {
  open(tree.root());
  // Typing "/" and accepting navigates to the file system root, as a typed directory does.
  typeName("/");
  clickButton(dialog->acceptButton);
  ASSERT_TRUE(dialogOpen());
  EXPECT_EQ(dialog->currentDir, "/");
  EXPECT_EQ(dialog->pathLabel->text, "/");
  const std::vector<std::string> listed = rows();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "[..]"), 0);
  // Assumes the host has a /tmp directory.
  EXPECT_NE(rowOf("[tmp]"), -1) << "the root's own directories are listed";
}

// ---------------------------------------------------------------------------
// Clicks on the list

struct DirectoryClickCase {
  const char* row;
  const char* target;  // relative to the tree; ".." for its parent
};

TEST_F(FileDialogTest, DoubleClickOpensDirectoriesInCanonicalForm) {
  // [linkdir] must end in sub, the link's canonical target. folder.gpx opens as a directory
  // despite its file-like name.
  const DirectoryClickCase cases[] = {
      {"[sub]", "sub"}, {"[linkdir]", "sub"}, {"[\xC3\xA4-dir]", "\xC3\xA4-dir"}, {"[folder.gpx]", "folder.gpx"}};
  for (const DirectoryClickCase& c : cases) {
    open(tree.root());
    // A file is clicked first, so the test can see that navigating empties the name field and
    // forgets the pressed row.
    clickRow("alpha.gpx");
    ASSERT_EQ(dialog->getFilenameText(), "alpha.gpx");
    doubleClickRow(c.row);
    EXPECT_EQ(dialog->currentDir, tree.path(c.target)) << c.row;
    EXPECT_EQ(dialog->pathLabel->text, tree.path(c.target)) << c.row;
    EXPECT_EQ(dialog->getFilenameText(), "") << c.row << ": the field is emptied";
    EXPECT_EQ(dialog->lastClickIndex, -1) << c.row;
    EXPECT_EQ(rows().front(), "[..]") << c.row;
    // Destroys the window directly, with no close command, so the application hook never records a
    // close and closed stays empty.
    engine.destroyWindow(dialogId);
  }
  EXPECT_TRUE(closed.empty());
}

TEST_F(FileDialogTest, DoubleClickOnParentGoesUp) {
  // Opening through the link already lands on sub, so ".." leads to the tree's root.
  open(tree.path("linkdir"));
  ASSERT_EQ(dialog->currentDir, tree.path("sub"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"[..]", "inner.gpx"}));
  doubleClickRow("[..]");
  EXPECT_EQ(dialog->currentDir, tree.root());
  doubleClickRow("[..]");
  // A second ".." leaves the tree for the system's temporary directory.
  EXPECT_EQ(dialog->currentDir, fs::path(tree.root()).parent_path().string());
}

// A folder removed while the dialog shows it: ".." is the parent of the
// path shown, and a folder that is gone gives way to the nearest one above
// it that is still there, with a warning.
TEST_F(FileDialogTest, AFolderRemovedWhileShownDoesNotTrapTheDialog) {
  // Three cases: parent still there, parent gone too, and a stale row for a folder that is gone.
  tree.dir("outer/gone/deeper");
  open(tree.path("outer/gone"));
  ASSERT_EQ(rows(), (std::vector<std::string>{"[..]", "[deeper]"}));
  fs::remove_all(tree.path("outer/gone"));
  doubleClickRow("[..]");
  // The parent exists, so no warning is shown, and its listing holds only the "[..]" row.
  EXPECT_EQ(dialog->currentDir, tree.path("outer")) << "up by the path shown";
  EXPECT_EQ(dialog->getWarningText(), "");
  EXPECT_EQ(rows(), (std::vector<std::string>{"[..]"}));

  // Gone with its parent: the nearest folder still there.
  engine.destroyWindow(dialogId);
  tree.dir("outer/gone/deeper");
  open(tree.path("outer/gone/deeper"));
  fs::remove_all(tree.path("outer"));
  doubleClickRow("[..]");
  EXPECT_EQ(dialog->currentDir, tree.root());
  // The warning names the first target that was missing, outer/gone. The dialog then climbs until
  // it finds the tree's root.
  EXPECT_EQ(dialog->getWarningText(), "Directory not found: " + tree.path("outer/gone"));
  EXPECT_TRUE(dialogOpen());

  // A subfolder listed before its folder went.
  engine.destroyWindow(dialogId);
  tree.dir("outer/gone/deeper");
  open(tree.path("outer/gone"));
  fs::remove_all(tree.path("outer/gone"));
  // The row comes from the listing made before the removal; the dialog climbs from the missing
  // target to outer.
  doubleClickRow("[deeper]");
  EXPECT_EQ(dialog->currentDir, tree.path("outer"));
  EXPECT_EQ(dialog->getWarningText(), "Directory not found: " + tree.path("outer/gone/deeper"));
}

TEST_F(FileDialogTest, SingleClickPutsAFileNameIntoTheFieldAndLeavesItForDirectories) {
  open(tree.root());
  // Names with a space, non-ASCII bytes, upper case and a link all go into the field unchanged.
  for (const char* name : {"with space.gpx", "Z\xC3\xBCrich.gpx", "Beta.GPX", "linkfile.gpx"}) {
    clickRow(name);
    EXPECT_EQ(dialog->getFilenameText(), name);
    EXPECT_EQ(dialog->lastClickIndex, rowOf(name));
    EXPECT_EQ(dialog->fileList->getSelectedIndex(), rowOf(name)) << "the list marks the row";
  }
  // A single click on a directory updates lastClickIndex but leaves the field with the last file
  // name.
  clickRow("[sub]");
  EXPECT_EQ(dialog->getFilenameText(), "linkfile.gpx");
  EXPECT_EQ(dialog->lastClickIndex, rowOf("[sub]"));
  EXPECT_EQ(dialog->currentDir, tree.root()) << "one click does not open a directory";
  EXPECT_TRUE(closed.empty());
}

TEST_F(FileDialogTest, DoubleClickOnAFileAcceptsItAndTheApplicationHearsOfIt) {
  for (const char* name : {"Z\xC3\xBCrich.gpx", "with space.gpx"}) {
    closed.clear();
    open(tree.root());
    // Kept so the pointer can be compared after the window, and with it the dialog, has been
    // destroyed.
    GuiOpenFileDialog* shown = dialog;
    doubleClickRow(name);
    ASSERT_EQ(closed.size(), 1u) << name;
    EXPECT_EQ(closed[0].source, shown) << "the dialog itself is the source";
    EXPECT_EQ(closed[0].result, GUI_ID_MODAL_OK);
    EXPECT_TRUE(closed[0].accepted);
    EXPECT_EQ(closed[0].path, tree.path(name));
    EXPECT_FALSE(dialogOpen()) << "the application destroyed the window";
    // Closing the dialog ends the modal state.
    EXPECT_EQ(engine.modalWindow, nullptr);
  }
}

TEST_F(FileDialogTest, TwoPressesOnDifferentRowsAreNoDoubleClick) {
  open(tree.root());
  clickRow("alpha.gpx", 1);
  // The click count says double click, but the previous press was on another row, so the second
  // row is only selected.
  clickRow("Beta.GPX", 2);
  EXPECT_TRUE(dialogOpen());
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(dialog->getFilenameText(), "Beta.GPX");
  EXPECT_EQ(dialog->lastClickIndex, rowOf("Beta.GPX"));

  // A press below the last row forgets the row before it.
  GuiListCtrl* list = dialog->fileList;
  list->scrollToTop();
  // Five pixels below the last row's bottom, with the list scrolled to the top.
  const int below = list->y + list->count() * list->itemHeight + 5;
  // The check needs the empty area under the rows to be visible, which holds for this tree.
  ASSERT_LT(below, list->y + list->viewHeight());
  clickAt(list->x + 30, below);
  EXPECT_EQ(dialog->lastClickIndex, -1);
  clickRow("Beta.GPX", 2);
  EXPECT_TRUE(dialogOpen()) << "the previous press was not on this row";
  EXPECT_EQ(dialog->currentDir, tree.root());

  // Two separate clicks on one row (SDL counts each as a first click).
  clickRow("alpha.gpx", 1);
  clickRow("alpha.gpx", 1);
  ASSERT_TRUE(dialogOpen());
  clickRow("[sub]", 1);
  clickRow("[sub]", 1);
  EXPECT_EQ(dialog->currentDir, tree.root());
  EXPECT_EQ(dialog->getFilenameText(), "alpha.gpx");

  // A double click that started on a directory and ends on a file.
  clickRow("[sub]", 1);
  // The double click is counted on alpha.gpx, but the previous press was on "[sub]", so nothing
  // opens.
  clickRow("alpha.gpx", 2);
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(dialog->currentDir, tree.root());
}

// ---------------------------------------------------------------------------
// The drive combo

TEST_F(FileDialogTest, DriveComboOpensTheChosenDirectoryOrWarns) {
  EnvGuard env;
  // HOME points at a path that does not exist, so the combo offers it as its first item.
  env.set("HOME", tree.path("missing").c_str());
  open(tree.root());
  pickDrive("/tmp");
  // /tmp may be a link, so the expectation uses its canonical form.
  EXPECT_EQ(dialog->currentDir, fs::canonical("/tmp").string());
  EXPECT_EQ(dialog->getWarningText(), "");
  const std::vector<std::string> tmpRows = rows();

  pickDrive(tree.path("missing"));
  EXPECT_EQ(dialog->getWarningText(), "Directory not found: " + tree.path("missing"));
  // A missing drive leaves the current directory and the listing as they were.
  EXPECT_EQ(dialog->currentDir, fs::canonical("/tmp").string()) << "the dialog stays where it was";
  EXPECT_EQ(rows(), tmpRows);
  EXPECT_TRUE(dialogOpen());
}

TEST_F(FileDialogTest, DriveThatIsAFileCannotBeReadAndKeepsTheListing) {
  EnvGuard env;
  // HOME names a file, so the drive exists but is not a directory.
  env.set("HOME", tree.path("alpha.gpx").c_str());
  open(tree.path("sub"));
  pickDrive("/tmp");
  pickDrive(tree.path("alpha.gpx"));
  // An existing path that is not a directory reports "Cannot read" rather than "not found".
  EXPECT_EQ(dialog->getWarningText(), "Cannot read directory: " + tree.path("alpha.gpx"));
  EXPECT_EQ(dialog->currentDir, fs::canonical("/tmp").string());
  EXPECT_EQ(dialog->pathLabel->text, fs::canonical("/tmp").string());
  EXPECT_FALSE(rows().empty());
}

TEST_F(FileDialogTest, CommandsOfOtherWidgetsDoNotNavigate) {
  open(tree.root());
  // The dialog reacts to the combo command only when it comes from its drive combo: a combo
  // command from the list and a menu command from the combo both leave the directory alone.
  dialog->dispatchCommand(GUI_CMD_COMBOBOX_CHANGED, 12, 1, dialog->fileList);
  dialog->dispatchCommand(GUI_CMD_MENU, 10, 1, dialog->driveCombo);
  EXPECT_EQ(dialog->currentDir, tree.root());
  EXPECT_EQ(dialog->getWarningText(), "");
}

// ---------------------------------------------------------------------------
// The filter choice

// Track files, maps and everything: three named choices.
std::vector<GuiFileDialog::Filter> threeChoices() {
  return {{"GPX (*.gpx)", {".gpx"}}, {"Maps (*.osm, *.xml)", {".osm", ".xml"}}, GuiFileDialog::allFilesFilter()};
}

class FilterChoiceTest : public FileDialogTest {
 protected:
  void openWithChoices(const std::string& startDir) {
    // The same as open(), but with a list of Filter choices instead of a plain extension list,
    // which gives the dialog a filter combo.
    AppWindow* window = GuiEngine::createAppDialogAs<GuiOpenFileDialog>(
        &engine, "Open GPX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogW, kDialogH,
        startDir, threeChoices());
    ASSERT_NE(window, nullptr);
    dialogId = window->id;
    dialog = dynamic_cast<GuiOpenFileDialog*>(window->main_window);
    ASSERT_NE(dialog, nullptr);
    engine.openModal(dialog);
  }
  // Picks a filter in the combo's drop-down with two clicks.
  void pickFilter(const std::string& label) { pickFrom(dialog->filterCombo, label); }
  // Names of the file entries only, without the directories and without brackets.
  std::vector<std::string> fileRows() const {
    std::vector<std::string> out;
    for (const GuiFileDialog::DirEntry& entry : dialog->entries) {
      if (!entry.isDirectory) out.push_back(entry.name);
    }
    return out;
  }
};

TEST_F(FilterChoiceTest, DialogWithAnExtensionListHasNoFilterCombo) {
  // A plain extension list creates no filter combo, and the name field keeps its full width.
  open(tree.root(), {".gpx", ".osm"});
  EXPECT_EQ(dialog->filterCombo, nullptr);
  EXPECT_EQ(dialog->findByName("filter"), nullptr);
  EXPECT_TRUE(dialog->filterChoices.empty());
  EXPECT_EQ(dialog->filenameField->w, kDialogW - 20);
  // Choices made empty change nothing either.
  dialog->setFilterChoices({});
  EXPECT_EQ(dialog->filterCombo, nullptr);
  EXPECT_EQ(dialog->filters, (std::vector<std::string>{".gpx", ".osm"}));
}

// The first choice is applied when the dialog opens and its label doubles as the combo's tooltip.
TEST_F(FilterChoiceTest, ComboOffersTheChoicesAndTheFirstIsInForce) {
  openWithChoices(tree.root());
  GuiComboBox* combo = dialog->filterCombo;
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(dialog->findByName("filter"), combo);
  std::vector<std::string> labels;
  for (const GuiComboBox::Item& item : combo->items) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"GPX (*.gpx)", "Maps (*.osm, *.xml)", "All files"}));
  EXPECT_EQ(combo->getSelectedIndex(), 0);
  EXPECT_EQ(combo->tooltip, "GPX (*.gpx)");
  EXPECT_EQ(fileRows(), (std::vector<std::string>{"Beta.GPX", "Z\xC3\xBCrich.gpx", "alpha.gpx",
                                                  "linkfile.gpx", "with space.gpx"}));
  // The combo sits right of the shortened name field, on its row, inside
  // the dialog and clear of the buttons below.
  const SDL_Rect field = dialog->filenameField->rect();
  const SDL_Rect box = combo->rect();
  // The combo shares the name field's row, ends 10 pixels inside the dialog and stays above the
  // buttons.
  EXPECT_EQ(box.y, field.y);
  EXPECT_EQ(box.h, field.h);
  EXPECT_EQ(field.x, 10);
  EXPECT_GT(box.x, field.x + field.w) << "the field and the combo overlap";
  EXPECT_LE(box.x + box.w, kDialogW - 10);
  EXPECT_GE(field.w, 200) << "room is left to type a name";
  EXPECT_LT(box.y + box.h, dialog->acceptButton->y);
}

struct PickCase {
  const char* label;
  const char* filter;
  std::vector<std::string> files;
};

void PrintTo(const PickCase& c, std::ostream* out) { *out << c.label; }

class FilterPickTest : public FilterChoiceTest, public ::testing::WithParamInterface<PickCase> {};

// A pick lists the same directory again with the chosen extensions: the
// directories stay, the field keeps what was typed.
TEST_P(FilterPickTest, PickListsTheDirectoryAgainWithTheChosenFilter) {
  openWithChoices(tree.root());
  // For the GPX case the filter is first moved away, so picking it again is a real change.
  if (std::string(GetParam().filter) == "GPX (*.gpx)") pickFilter("All files");  // away and back
  // Typed before the pick, so the test can see that a pick keeps the field's text.
  typeName("typed.name");
  pickFilter(GetParam().filter);
  EXPECT_EQ(dialog->filterCombo->getSelectedLabel(), GetParam().filter);
  EXPECT_EQ(dialog->filterCombo->tooltip, GetParam().filter);
  EXPECT_EQ(fileRows(), GetParam().files);
  std::vector<std::string> expected = kDirectoryRows;
  expected.insert(expected.end(), GetParam().files.begin(), GetParam().files.end());
  EXPECT_EQ(rows(), expected);
  EXPECT_EQ(dialog->currentDir, tree.root());
  EXPECT_EQ(dialog->getFilenameText(), "typed.name");
  EXPECT_EQ(dialog->getWarningText(), "");
  EXPECT_TRUE(dialogOpen()) << "a pick neither accepts nor cancels";
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FilterPickTest,
    ::testing::Values(
        PickCase{"gpx",
                 "GPX (*.gpx)",
                 {"Beta.GPX", "Z\xC3\xBCrich.gpx", "alpha.gpx", "linkfile.gpx", "with space.gpx"}},
        PickCase{"maps", "Maps (*.osm, *.xml)", {"Data.XML", "map.osm"}},
        PickCase{"all",
                 "All files",
                 {"Beta.GPX", "Data.XML", "README", "Z\xC3\xBCrich.gpx", "alpha.gpx", "archive.gpx.txt",
                  "gpx", "linkfile.gpx", "map.osm", "notes.txt", "with space.gpx"}}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.label); });

TEST_F(FilterChoiceTest, ChosenFilterStaysWhileMovingThroughDirectories) {
  // An .osm file in sub, so the maps filter has something to list there.
  tree.file("sub/inner.osm");
  openWithChoices(tree.root());
  pickFilter("Maps (*.osm, *.xml)");
  doubleClickRow("[sub]");
  EXPECT_EQ(dialog->currentDir, tree.path("sub"));
  EXPECT_EQ(fileRows(), std::vector<std::string>{"inner.osm"});
  doubleClickRow("[..]");
  EXPECT_EQ(fileRows(), (std::vector<std::string>{"Data.XML", "map.osm"}));
  // Typing a name the filter hides still opens it: the filter only narrows the list.
  typeName("notes.txt");
  clickButton(dialog->acceptButton);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(closed[0].accepted);
  EXPECT_EQ(closed[0].path, tree.path("notes.txt"));
}

TEST_F(FilterChoiceTest, PickInAnUnreadableDirectoryWarnsAgain) {
  // A missing start directory gives the first warning before any pick.
  openWithChoices(tree.path("missing"));
  ASSERT_EQ(dialog->getWarningText(), "Cannot read directory: " + tree.path("missing"));
  pickFilter("All files");
  // The pick reads the directory again and shows the warning again; the list stays empty.
  EXPECT_EQ(dialog->getWarningText(), "Cannot read directory: " + tree.path("missing"));
  EXPECT_TRUE(dialog->entries.empty());
}

TEST_F(FilterChoiceTest, CommandsOfOtherWidgetsDoNotChangeTheFilter) {
  openWithChoices(tree.root());
  const std::vector<std::string> before = rows();
  dialog->dispatchCommand(GUI_CMD_COMBOBOX_CHANGED, 2, 1, dialog->fileList);
  // With three choices, indices 7 and -1 are outside the range and change neither the combo nor
  // the filter.
  dialog->selectFilter(7);
  dialog->selectFilter(-1);
  EXPECT_EQ(dialog->filterCombo->getSelectedIndex(), 0);
  EXPECT_EQ(dialog->filters, std::vector<std::string>{".gpx"});
  EXPECT_EQ(rows(), before);
}

TEST_F(FilterChoiceTest, AllFilesIsGerman) {
  // The language is set before the dialog is built, so the all-files label is created in German.
  GuiSetLanguage("de");
  openWithChoices(tree.root());
  EXPECT_EQ(dialog->filterCombo->items.back().label, "Alle Dateien");
}

TEST(FileDialogFilterLabel, NamesTheExtensionsAsPatterns) {
  // Each extension becomes "*" plus the extension, joined by ", " inside parentheses; an empty
  // list leaves the name alone.
  EXPECT_EQ(GuiFileDialog::filterLabel("GPX", {".gpx"}), "GPX (*.gpx)");
  EXPECT_EQ(GuiFileDialog::filterLabel("NMEA", {".nmea", ".nma", ".log"}), "NMEA (*.nmea, *.nma, *.log)");
  EXPECT_EQ(GuiFileDialog::filterLabel("Everything", {}), "Everything");
}

TEST_F(FilterChoiceTest, DrawsTheChosenFilterInItsBox) {
  openWithChoices(tree.root());
  pickFilter("Maps (*.osm, *.xml)");
  typeName("map.osm");
  const PixelProbe p = rendered("gui-file-dialog-filter.png");
  ASSERT_TRUE(p.ok());
  // Dark letters in the box left of its arrow, and in the name field, but
  // none in the gap between them.
  auto darkIn = [&](int x0, int x1, int y0, int y1) {
    int dark = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgba c = p.at(x, y);
        if (c.r < 80 && c.g < 80 && c.b < 80) ++dark;
      }
    }
    return dark;
  };
  const GuiComboBox* combo = dialog->filterCombo;
  const GuiTextCtrl* field = dialog->filenameField;
  // The box area left of the arrow, 3 pixels inside the border, must hold more than 20 dark
  // pixels.
  EXPECT_GT(darkIn(combo->x + 3, combo->x + combo->w - combo->arrowWidth - 3, combo->y + 3,
                   combo->y + combo->h - 3),
            20);
  EXPECT_GT(darkIn(field->x + 3, field->x + field->w / 2, field->y + 3, field->y + field->h - 3), 10);
  // The gap from just past the field to just before the combo must hold no dark pixel at all.
  EXPECT_EQ(darkIn(field->x + field->w + 1, combo->x - 1, field->y, field->y + field->h), 0);
}

// ---------------------------------------------------------------------------
// Directories that cannot be read

// Permissions do not stop root from reading a directory: as root the check
// runs in a child process that has given up root first.
TEST_F(FileDialogTest, UnreadableDirectoryWarnsAndKeepsTheListing) {
  // lock() leaves the new directory with no permissions at all.
  tree.lock("locked");
  // Read and search rights for group and others let the child process, which after setuid no
  // longer owns the tree, list and enter it.
  fs::permissions(tree.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  open(tree.root());
  const std::vector<std::string> before = rows();
  ASSERT_NE(rowOf("[locked]"), -1);
  // Fills the field, so the test can see that a failed open leaves it as it was.
  clickRow("alpha.gpx");
  // Empty when the dialog behaved, else what went wrong.
  const auto openLocked = [&]() -> std::string {
    doubleClickRow("[locked]");
    std::string failure;
    if (dialog->getWarningText() != "Cannot read directory: " + tree.path("locked")) {
      failure += "warning \"" + dialog->getWarningText() + "\"; ";
    }
    if (dialog->currentDir != tree.root()) failure += "moved to " + dialog->currentDir + "; ";
    if (rows() != before) failure += "the listing changed; ";
    if (dialog->getFilenameText() != "alpha.gpx") failure += "the field changed; ";
    return failure;
  };
  // Without root, permissions already deny the read, so the check runs in this process.
  if (geteuid() != 0) {
    EXPECT_EQ(openLocked(), "");
    return;
  }
  // EXPECT_EXIT runs the block in a child process. Exit code 0 means the dialog behaved; on
  // failure gtest shows the child's stderr, which holds the collected text.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
          std::fputs("cannot give up root", stderr);
          // Exit code 2 separates failing to drop root from a dialog failure, which exits with 1.
          _exit(2);
        }
        const std::string failure = openLocked();
        std::fputs(failure.c_str(), stderr);
        _exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// Accepting

struct RejectCase {
  // Name of the case, used as the test-name suffix.
  const char* label;
  // Text typed into the name field before OK is clicked.
  const char* typed;
  // Language set before the dialog opens.
  const char* language;
  // Exact warning text expected after OK.
  const char* warning;
};

void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.label; }

class RejectTest : public FileDialogTest, public ::testing::WithParamInterface<RejectCase> {};

// A rejected name leaves the dialog open and modal, with no result, the same directory and the
// typed text kept.
TEST_P(RejectTest, WarnsAndStaysOpenWithItsDirectoryAndName) {
  GuiSetLanguage(GetParam().language);
  open(tree.root());
  typeName(GetParam().typed);
  clickButton(dialog->acceptButton);
  EXPECT_EQ(dialog->getWarningText(), GetParam().warning);
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(engine.modalWindow, dialog);
  EXPECT_TRUE(closed.empty());
  EXPECT_FALSE(dialog->wasAccepted());
  EXPECT_EQ(dialog->getSelectedPath(), "");
  EXPECT_EQ(dialog->currentDir, tree.root());
  EXPECT_EQ(dialog->getFilenameText(), GetParam().typed);
}

// A single space is not treated as empty and ends as "File not found." A dangling link counts as
// missing, like a name that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Names, RejectTest,
    ::testing::Values(
        RejectCase{"empty", "", "en", "Please select a file."},
        RejectCase{"emptyGerman", "", "de", "Bitte eine Datei ausw\xC3\xA4hlen."},
        RejectCase{"missing", "nothing.gpx", "en", "File not found."},
        RejectCase{"missingGerman", "nothing.gpx", "de", "Datei nicht gefunden."},
        RejectCase{"danglingLink", "dangling.gpx", "en", "File not found."},
        RejectCase{"missingAbsolute", "/no/such/dir/x.gpx", "en", "File not found."},
        RejectCase{"blank", " ", "en", "File not found."}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.label); });

TEST_F(FileDialogTest, TypedDirectoryOpensAndEmptiesTheField) {
  open(tree.root());
  // A typed directory is opened, not accepted: the field is emptied and the dialog stays open.
  typeName("sub");
  clickButton(dialog->acceptButton);
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(dialog->currentDir, tree.path("sub"));
  EXPECT_EQ(dialog->getFilenameText(), "");
  EXPECT_EQ(dialog->getWarningText(), "");
  // ".." is resolved against the current directory.
  typeName("..");
  clickButton(dialog->acceptButton);
  EXPECT_EQ(dialog->currentDir, tree.root());
  typeName(tree.path("\xC3\xA4-dir"));
  clickButton(dialog->acceptButton);
  EXPECT_EQ(dialog->currentDir, tree.path("\xC3\xA4-dir"));
  EXPECT_TRUE(closed.empty());
}

struct AcceptCase {
  const char* label;
  const char* start;  // relative to the tree
  // "@/x" becomes the tree's root followed by "/x".
  const char* typed;  // a leading '@' stands for the tree's path
  const char* chosen;
};

void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.label; }

class AcceptTest : public FileDialogTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptTest, ChosenPathClosesTheDialogAsAccepted) {
  const AcceptCase& c = GetParam();
  // Replaces a leading '@' with the tree's root. For example, "@/alpha.gpx" becomes root +
  // "/alpha.gpx".
  const auto expand = [this](const std::string& s) { return s[0] == '@' ? tree.root() + s.substr(1) : s; };
  open(tree.path(c.start));
  GuiOpenFileDialog* shown = dialog;
  typeName(expand(c.typed));
  clickButton(dialog->acceptButton);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].source, shown);
  EXPECT_EQ(closed[0].result, GUI_ID_MODAL_OK);
  EXPECT_TRUE(closed[0].accepted);
  // The path is reported as typed, joined to the current directory only when it is relative; ".."
  // in it is not resolved.
  EXPECT_EQ(closed[0].path, expand(c.chosen));
  EXPECT_FALSE(dialogOpen());
}

// Acceptance ignores the filter and hidden names, follows file links, resolves relative names
// against the current directory and takes an absolute name unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, AcceptTest,
    ::testing::Values(
        AcceptCase{"listedFile", ".", "alpha.gpx", "@/alpha.gpx"},
        AcceptCase{"foreignExtension", ".", "notes.txt", "@/notes.txt"},
        AcceptCase{"hiddenFile", ".", ".hidden.gpx", "@/.hidden.gpx"},
        AcceptCase{"linkToFile", ".", "linkfile.gpx", "@/linkfile.gpx"},
        AcceptCase{"relativeWithDirectory", ".", "sub/inner.gpx", "@/sub/inner.gpx"},
        AcceptCase{"absoluteIgnoresCurrentDirectory", "sub", "@/Z\xC3\xBCrich.gpx", "@/Z\xC3\xBCrich.gpx"},
        AcceptCase{"absoluteNotCanonicalKeptAsTyped", "sub", "@/sub/../with space.gpx",
                   "@/sub/../with space.gpx"}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.label); });

TEST_F(FileDialogTest, NameThatIsNotUtf8SurvivesSelectionAndAcceptance) {
  // Contains a byte that is not valid UTF-8 on its own.
  const std::string latin1 = "caf\xE9.gpx";
  tree.file(latin1);
  open(tree.root());
  ASSERT_NE(rowOf(latin1), -1);
  // The row text and the accepted path must keep the raw bytes unchanged.
  doubleClickRow(latin1);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(closed[0].accepted);
  EXPECT_EQ(closed[0].path, tree.path(latin1));
}

// ---------------------------------------------------------------------------
// Cancelling

TEST_F(FileDialogTest, CancelAfterAFailedAcceptReportsNotAccepted) {
  open(tree.root());
  GuiOpenFileDialog* shown = dialog;
  typeName("nothing.gpx");
  clickButton(dialog->acceptButton);
  ASSERT_EQ(dialog->getWarningText(), "File not found.");
  clickButton(dialog->cancelButton);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].source, shown);
  // Cancelling reports kCancelledResult and an empty path.
  EXPECT_EQ(closed[0].result, GuiDialog::kCancelledResult);
  EXPECT_FALSE(closed[0].accepted);
  EXPECT_EQ(closed[0].path, "");
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(engine.modalWindow, nullptr);
}

TEST_F(FileDialogTest, WindowCloseButtonCancels) {
  open(tree.root());
  clickRow("alpha.gpx");
  // Clicking the window's close button cancels the dialog and does not ask the application to
  // quit.
  send(windowEvent(dialogId, SDL_WINDOWEVENT_CLOSE));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].result, GuiDialog::kCancelledResult);
  EXPECT_FALSE(closed[0].accepted);
  EXPECT_FALSE(engine.quitRequested);
  EXPECT_FALSE(dialogOpen());
}

TEST_F(FileDialogTest, DialogThatIsNotModalDoesNotClose) {
  open(tree.root());
  // Clears the engine's modal state by hand, so the dialog is no longer modal.
  engine.modalWindow = nullptr;
  engine.savedEditable = nullptr;
  dialog->filenameField->setText("alpha.gpx");
  dialog->onAccept();
  dialog->onCancel();
  EXPECT_TRUE(closed.empty());
  // onCancel after onAccept leaves wasAccepted false.
  EXPECT_FALSE(dialog->wasAccepted()) << "the cancel after the accept";
}

// ---------------------------------------------------------------------------
// Texts and paths

TEST_F(FileDialogTest, GermanButtonsAndNavigationWarnings) {
  GuiSetLanguage("de");
  EnvGuard env;
  env.set("HOME", tree.path("fehlt").c_str());
  open(tree.path("sub"));
  // Opening in sub makes the test's own later pick of /tmp a real change away from the start
  // directory.
  EXPECT_EQ(dialog->acceptButton->text, "\xC3\x96" "ffnen");
  EXPECT_EQ(dialog->cancelButton->text, "Abbrechen");
  pickDrive("/tmp");
  pickDrive(tree.path("fehlt"));
  EXPECT_EQ(dialog->getWarningText(), "Verzeichnis nicht gefunden: " + tree.path("fehlt"));
  // A file given as the target gives the "cannot be read" warning, not "not found".
  dialog->navigateTo(tree.path("alpha.gpx"));
  EXPECT_EQ(dialog->getWarningText(), "Verzeichnis kann nicht gelesen werden: " + tree.path("alpha.gpx"));
}

struct JoinCase {
  const char* dir;
  const char* name;
  const char* joined;
};

// Each case gives the result std::filesystem's operator/ gives. An absolute name replaces the
// directory, an empty name leaves a trailing slash and ".." stays as written.
TEST(FileDialogPaths, JoinPathWorksLikeThePathLibrary) {
  const JoinCase cases[] = {
      {"/a", "b.gpx", "/a/b.gpx"},       {"/a/", "b.gpx", "/a/b.gpx"},
      {"/", "b.gpx", "/b.gpx"},          {"/a", "/etc/x", "/etc/x"},
      {"/a", "", "/a/"},                 {"/a", "..", "/a/.."},
      {"rel", "with space", "rel/with space"}, {"/a", "Z\xC3\xBCrich", "/a/Z\xC3\xBCrich"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(GuiFileDialog::joinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
  }
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(FileDialogTest, DrawsTheListingTheSelectionAndARedWarning) {
  // The selection and the warning are set up first, so the one frame holds a selected row, white
  // rows and a red warning.
  open(tree.root());
  clickRow("alpha.gpx");
  typeName("nothing.gpx");
  clickButton(dialog->acceptButton);
  ASSERT_EQ(dialog->getWarningText(), "File not found.");
  const PixelProbe p = rendered("gui-file-dialog.png");
  ASSERT_TRUE(p.ok());

  // The selected row in the list's selection colour.
  GuiListCtrl* list = dialog->fileList;
  const int row = rowOf("alpha.gpx");
  const int rowTop = list->y + row * list->itemHeight - list->scroll.offsetY();
  // Five pixels inside the row's right end, away from its text; the colour may differ by up to 10
  // from the selection blue.
  EXPECT_TRUE(near(p.at(list->x + list->viewWidth() - 5, rowTop + 2), Rgba{0, 120, 215}, 10))
      << p.at(list->x + list->viewWidth() - 5, rowTop + 2);
  // An unselected row on white.
  const int other = rowTop + list->itemHeight * 2 + 2;
  EXPECT_TRUE(near(p.at(list->x + list->viewWidth() - 5, other), Rgba{255, 255, 255}))
      << p.at(list->x + list->viewWidth() - 5, other);

  // The warning is drawn in red, starting at the label's left edge.
  const SDL_Rect w = dialog->warningLabel->rect();
  // firstRedX starts at the right edge, so it only moves left when a red pixel is found.
  int red = 0, firstRedX = w.x + w.w;
  for (int y = w.y; y < w.y + w.h; ++y) {
    for (int x = w.x; x < w.x + w.w; ++x) {
      const Rgba c = p.at(x, y);
      // Red here means a strong red channel and weak green and blue.
      if (c.r > 150 && c.g < 80 && c.b < 80) {
        ++red;
        firstRedX = std::min(firstRedX, x);
      }
    }
  }
  EXPECT_GT(red, 20) << "the warning's letters are red";
  EXPECT_LT(firstRedX, w.x + 4) << "and left-aligned";

  // The path label's text starts at its left edge and stays left of the
  // dialog's right edge.
  const SDL_Rect path = dialog->pathLabel->rect();
  int firstDark = -1, lastDark = -1;
  // Scans column by column up to the dialog's edge. Each column with a dark pixel updates
  // lastDark, and the first such column sets firstDark.
  for (int x = path.x; x < kDialogW; ++x) {
    for (int y = path.y; y < path.y + path.h; ++y) {
      const Rgba c = p.at(x, y);
      if (c.r < 80 && c.g < 80 && c.b < 80) {
        if (firstDark < 0) firstDark = x;
        lastDark = x;
        // One dark pixel is enough for a column, so the row loop stops there.
        break;
      }
    }
  }
  EXPECT_GE(firstDark, path.x);
  EXPECT_LT(firstDark, path.x + 4);
  EXPECT_LT(lastDark, path.x + path.w);
}

TEST_F(FileDialogTest, LongPathIsShortenedFromTheLeftInsideItsLabel) {
  std::string deep = "a-rather-long-directory-name";
  // Five extra levels make the path much wider than the label.
  for (int i = 0; i < 5; ++i) deep += "/another-long-directory-level-" + std::to_string(i);
  tree.dir(deep);
  open(tree.path(deep));
  const std::string shown = dialog->pathLabel->displayText();
  // The shown text starts with the elision marker and a slash, so the start of the path is cut off
  // and its end is kept.
  EXPECT_EQ(shown.rfind("\xE2\x80\xA6/", 0), 0u) << shown;
  EXPECT_NE(shown.find("another-long-directory-level-4"), std::string::npos) << shown;
  int tw = 0, th = 0;
  // The width is measured with the dialog's own font, so it must fit in the label's width.
  ASSERT_EQ(TTF_SizeUTF8(GuiDefaultFont, shown.c_str(), &tw, &th), 0);
  EXPECT_LE(tw, dialog->pathLabel->w);
  EXPECT_EQ(dialog->pathLabel->tooltip, tree.path(deep)) << "the whole path on hover";
}

TEST_F(FileDialogTest, LongWarningKeepsItsMessageAndStaysOffTheButtons) {
  GuiSetLanguage("de");
  std::string deep = "ein-recht-langer-verzeichnisname/noch-eine-ebene";
  tree.dir(deep);
  tree.file(deep + "/datei.gpx");
  open(tree.root());
  // The target is a file, so this gives the "cannot be read" warning with the long path in it.
  dialog->navigateTo(tree.path(deep + "/datei.gpx"));
  const std::string message = "Verzeichnis kann nicht gelesen werden: ";
  EXPECT_EQ(dialog->getWarningText(), message + tree.path(deep + "/datei.gpx")) << "the full text";
  EXPECT_EQ(dialog->warningLabel->tooltip, dialog->getWarningText());
  const std::string shown = dialog->warningLabel->displayText();
  // The message prefix is kept whole, and the path is cut at its end with the marker.
  EXPECT_EQ(shown.rfind(message + "\xE2\x80\xA6", 0), 0u) << shown;
  int tw = 0, th = 0;
  ASSERT_EQ(TTF_SizeUTF8(GuiDefaultFont, shown.c_str(), &tw, &th), 0);
  // The measured text, starting at the label's x, must end at or before the OK button's left edge.
  EXPECT_LE(dialog->warningLabel->x + tw, dialog->acceptButton->x) << shown;

  // A text that fits is shown whole, without the marker.
  dialog->setWarning("Kurz.");
  EXPECT_EQ(dialog->warningLabel->displayText(), "Kurz.");
}

}  // namespace
