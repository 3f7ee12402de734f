// The pane's context menu: its standard entries, the codes copied out, and a copied
// command that the shell runs to print the same C array.
#include <stdio.h>

#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/copy_out/shell_command.h"
#include "app/form_main.h"
#include "qt_test_main.h"
#include "window_script.h"

namespace {


// What /bin/sh makes of `words`: each word it reads, cut by NUL.
QByteArray ShellWords(const QByteArray& words) {
    // printf repeats its format for each argument, so a text wrongly split in two shows up as an
    // extra NUL. The single quotes keep the shell from touching the backslash, leaving printf
    // itself to read it.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8("printf '%s\\0' " + words)});
    // This text does not end in NUL as the expected results do, so a hung shell fails the
    // comparison and says why.
    if (!shell.waitForFinished(10000)) return "(the shell did not finish)";
    return shell.readAllStandardOutput();
}

}  // namespace

// Drives a real TForm1 through mouse clicks and reads the results from the clipboard. QtTest calls
// init and cleanup around each test and each data row, so every row gets a fresh window, while the
// scratch folder and its a.png last for the whole run. Text that claims to be shell input is
// handed to /bin/sh as well as compared, so both its form and its meaning are checked.
class TestPaneMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shellQuoting_data();
    void shellQuoting();
    void shellQuotingBytesThatAreNotUtf8_data();
    void shellQuotingBytesThatAreNotUtf8();
    void standardEntriesThenOurs();
    void copiesTheCodes();
    void copiedCommandPrintsTheCopiedArray_data();
    void copiedCommandPrintsTheCopiedArray();
    void copiedCommandReadsANameThatIsNotUtf8();
    void linesProgramBesideTheWindow_data();
    void linesProgramBesideTheWindow();

private:
    // Right-clicks the pane and triggers the entry `caption` with the mouse; the clipboard's text then.
    QString CopyThrough(const QString& caption);
    QMenu* OpenMenu();
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

void TestPaneMenu::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(windowtest::WriteFile(Path("a.png"), windowtest::PictureA()));
}

// The window must be active before menus are opened on it. Clearing the clipboard keeps text
// copied by an earlier test from passing for this one's.
void TestPaneMenu::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QGuiApplication::clipboard()->clear();
}

// A test can end with its menu still open, as standardEntriesThenOurs does, so the popup is closed
// before the window it belongs to is destroyed.
void TestPaneMenu::cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    form_.reset();
}

void TestPaneMenu::shellQuoting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain path, bare") << "/home/maker/led_strip-2.png" << "/home/maker/led_strip-2.png";
    QTest::newRow("space") << "/tmp/my strip.png" << "'/tmp/my strip.png'";
    // Nothing can be escaped inside single quotes, so the quoting closes them, adds an escaped
    // quote and opens them again: 'it'\''s' reads as it's.
    QTest::newRow("single quote") << "/tmp/it's.png" << "'/tmp/it'\\''s.png'";
    QTest::newRow("dollar") << "/tmp/$HOME.png" << "'/tmp/$HOME.png'";
    QTest::newRow("newline") << "/tmp/two\nlines.png" << "'/tmp/two\nlines.png'";
    QTest::newRow("backslash and double quote") << "/tmp/a\\\"b.png" << "'/tmp/a\\\"b.png'";
    QTest::newRow("globs, tilde, semicolon") << "~/*?[x];&.png" << "'~/*?[x];&.png'";
    // Without the pair of quotes an empty text would vanish from the command instead of being an
    // empty argument.
    QTest::newRow("empty") << "" << "''";
}

void TestPaneMenu::shellQuoting() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(QString::fromStdString(vantile::ShellQuoted(text.toStdString())), quoted);
    // The shell reads it back as the one word it was.
    QCOMPARE(ShellWords(quoted.toUtf8()), text.toUtf8() + '\0');
}

// Bytes that are not valid UTF-8 are written as octal escapes that the shell's own printf turns
// back, so FF FE becomes \377\376. The substitution stands in double quotes to keep its output one
// word, and joins the single-quoted pieces around it without a space.
void TestPaneMenu::shellQuotingBytesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("quoted");
    QTest::newRow("FF FE amid text") << QByteArray("/tmp/a\xff\xfe.png")
                                     << QByteArray("'/tmp/a'\"$(printf '\\377\\376')\"'.png'");
    // 80 is a continuation byte with no lead before it, and C3 a lead byte with nothing after it,
    // so each is escaped on its own.
    QTest::newRow("at both ends") << QByteArray("\x80x y\xc3")
                                  << QByteArray("\"$(printf '\\200')\"'x y'\"$(printf '\\303')\"");
    QTest::newRow("valid UTF-8 stays as it is") << QByteArray("/tmp/gr\xc3\xbcn.png")
                                                << QByteArray("'/tmp/gr\xc3\xbcn.png'");
    // C0 AF would decode to a slash in two bytes, which UTF-8 forbids, so it is escaped like other
    // invalid bytes. The literal is split because "\xafb" would be read as one longer hex escape.
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf" "b") << QByteArray("'a'\"$(printf '\\300\\257')\"'b'");
}

void TestPaneMenu::shellQuotingBytesThatAreNotUtf8() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, quoted);
    const QByteArray made = QByteArray::fromStdString(vantile::ShellQuoted(text.toStdString()));
    QCOMPARE(made, quoted);
    // Text a clipboard keeps as it is, which the shell reads back as the bytes they were.
    QCOMPARE(QString::fromUtf8(made).toUtf8(), made);
    // ShellWords passes its input through QString, which is lossless here because the quoted form
    // has just been shown to be valid UTF-8.
    QCOMPARE(ShellWords(made), text + '\0');
}

// Sends the context menu event straight to the viewport and waits for a menu to become the active
// popup. Returns null, with the failure already recorded, if none appears in time.
QMenu* TestPaneMenu::OpenMenu() {
    QWidget* viewport = form_->Lines->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = nullptr;
    // QTRY_VERIFY returns from the enclosing function with no value when it fails, so it needs a
    // void lambda inside a function that returns a pointer.
    [&] { QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr); }();
    return menu;
}

// Finds the entry by its exact text, clicks the middle of it and waits for the menu to close
// before reading the clipboard. When there is no menu or no such entry it returns a bracketed
// message, which then shows up in the caller's failed comparison.
QString TestPaneMenu::CopyThrough(const QString& caption) {
    QMenu* menu = OpenMenu();
    if (menu == nullptr) return QStringLiteral("(no menu)");
    for (QAction* action : menu->actions()) {
        if (action->text() != caption) continue;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        [&] { QTRY_VERIFY(QApplication::activePopupWidget() == nullptr); }();
        return QGuiApplication::clipboard()->text();
    }
    return QStringLiteral("(no entry)");
}

void TestPaneMenu::standardEntriesThenOurs() {
    const auto entries = [](QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts.append(action->text().section(u'\t', 0, 0).remove(u'&'));
        return texts;
    };
    QMenu* menu = OpenMenu();
    QVERIFY(menu != nullptr);
    // The caller owns the menu that createStandardContextMenu makes. The temporary unique_ptr
    // lives until the end of this statement, long enough for its captions to be read.
    QStringList standard = entries(std::unique_ptr<QMenu>(form_->Lines->createStandardContextMenu()).get());
    const QStringList ours{"Copy as C array", "Copy as hex", "Copy command line"};
    QCOMPARE(entries(menu), standard + ours);
    // Nothing loaded: nothing to copy out.
    for (QAction* action : menu->actions())
        if (ours.contains(action->text())) QVERIFY(!action->isEnabled());
    // Left open, this menu would still be the active popup, and the next OpenMenu could return it
    // instead of the new one.
    menu->close();

    form_->OpenFile(Path("a.png"));
    menu = OpenMenu();
    for (QAction* action : menu->actions())
        if (ours.contains(action->text())) QVERIFY(action->isEnabled());
}

// Each pixel is one hex digit and sixteen of them fill an int64_t, printed as signed decimal in
// the C array. So FFFFFFFFFFFFFFFF becomes -1, and EEEEEEEE00000000 becomes -1229782942255939584.
void TestPaneMenu::copiesTheCodes() {
    form_->OpenFile(Path("a.png"));
    // EEEEEEEE00000000 and FFFFFFFFFFFFFFFF; the array named from "a.png".
    QCOMPARE(CopyThrough(QStringLiteral("Copy as hex")), QStringLiteral("EEEEEEEE00000000\nFFFFFFFFFFFFFFFF\n"));
    QCOMPARE(CopyThrough(QStringLiteral("Copy as C array")),
             QStringLiteral("#include <stdint.h>\n#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n\n// One code per pixel row, top row first; on AVR in flash, read with memcpy_P.\n"
                            "const int64_t a[2]\n#if defined(__AVR__)\n    PROGMEM\n#endif\n    = {\n    -1229782942255939584,\n    -1,\n};\n"));
    // With white re-mapped to 10 the copies follow the pane, not the file.
    const QRect white = form_->ColourList->visualRect(form_->ColourItems->index(1));
    // A re-map takes two clicks in this order: the colour in the list, then the swatch of its new
    // code.
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, white.center());
    QTest::mouseClick(form_->Panel13, Qt::LeftButton);
    QCOMPARE(CopyThrough(QStringLiteral("Copy as hex")), QStringLiteral("EEEEEEEEAAAAAAAA\nFFFFFFFFFFFFFFFF\n"));
    QCOMPARE(CopyThrough(QStringLiteral("Copy command line")),
             "vantile-lines " + Path("a.png") + " --remap FFFFFF=10 --format c");
}

// Names that a shell would split, expand or end early if they were not quoted. The last one must
// not be taken for an option, which the full path prevents by starting with a slash.
void TestPaneMenu::copiedCommandPrintsTheCopiedArray_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "strip.png";
    QTest::newRow("spaces") << "my led strip.png";
    QTest::newRow("quotes") << "it's \"done\".png";
    QTest::newRow("dollar and backquote") << "$HOME `id`.png";
    QTest::newRow("newline") << "two\nlines.png";
    QTest::newRow("starts like an option") << "-x.png";
}

void TestPaneMenu::copiedCommandPrintsTheCopiedArray() {
    QFETCH(QString, name);
    QVERIFY(windowtest::WriteFile(Path(name), windowtest::PictureA()));
    form_->OpenFile(Path(name));
    // Shows that the picture loaded, and that rows 1 (white) and 2 (black) exist for the clicks
    // below.
    QCOMPARE(form_->ColourItems->rowCount(), 3);
    // Black to 4, then white to 10, then black again to 2: two re-maps, black's first.
    for (const auto& [row, swatch] : {std::pair{2, form_->Panel7}, {1, form_->Panel13}, {2, form_->Panel5}}) {
        // Each swatch used here has a panel number three above its code: Panel7 gives 4, Panel13
        // gives 10, Panel5 gives 2.
        const QRect rect = form_->ColourList->visualRect(form_->ColourItems->index(row));
        QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseClick(swatch, Qt::LeftButton);
    }
    const QString array = CopyThrough(QStringLiteral("Copy as C array"));
    const QString command = CopyThrough(QStringLiteral("Copy command line"));
    // Black's second re-map replaces its first, so black appears once, with 2 and not 4, and still
    // stands before white.
    QVERIFY2(command.endsWith(QLatin1String(" --remap 000000=2 --remap FFFFFF=10 --format c")), qPrintable(command));

    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Put in front, so that a bare vantile-lines in the command finds the built program before an
    // installed one.
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(VANTILE_LINES)).absolutePath() + ":" +
                                                   environment.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(environment);
    // Run from elsewhere: the command names the file by its full name.
    shell.setWorkingDirectory(QStringLiteral("/"));
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForFinished(10000));
    // Compared before the exit code, so a failure shows the program's own message.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QCOMPARE(shell.exitCode(), 0);
    // Equality alone would also hold if both sides ignored the re-maps, so the numbers are checked
    // next. White's eight pixels turn from 0 to A, which adds 0xAAAAAAAA, or 2863311530, to
    // -1229782942255939584 and gives -1229782939392628054.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), array);
    // EEEEEEEEAAAAAAAA, then 2222222222222222.
    QVERIFY(array.contains(QLatin1String("    -1229782939392628054,\n    2459565876494606882,\n};\n")));
}

void TestPaneMenu::copiedCommandReadsANameThatIsNotUtf8() {
    const QByteArray native = QFile::encodeName(Path("strip")) + "\xff\xfe.png";
    QVERIFY(windowtest::WriteFile(Path("plain.png"), windowtest::PictureA()));
    // A QString cannot carry the bytes FF FE, so the picture is written under a plain name and
    // then renamed through the C library, which takes raw bytes.
    QCOMPARE(::rename(QFile::encodeName(Path("plain.png")).constData(), native.constData()), 0);
    // The raw bytes go in directly, since a trip through QString would replace FF FE and name a
    // file that does not exist.
    form_->OpenNativeFile(native);
    QCOMPARE(form_->ColourItems->rowCount(), 3);
    const QString array = CopyThrough(QStringLiteral("Copy as C array"));
    const QString command = CopyThrough(QStringLiteral("Copy command line"));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(VANTILE_LINES)).absolutePath() + ":" +
                                                   environment.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), array);
    // Removed by its raw bytes, for the same reason that it was named by them.
    QCOMPARE(::unlink(native.constData()), 0);
}

void TestPaneMenu::linesProgramBesideTheWindow_data() {
    QTest::addColumn<QString>("folder");  // the window's program's, in the scratch folder
    QTest::addColumn<QString>("path");    // PATH, its entries in the scratch folder
    QTest::addColumn<bool>("bare");
    // "bin" holds vantile-lines, "link" is a symbolic link to "bin", "other" and "it's
    // here" hold other copies, "empty" none, "plain" one that may not be run.
    QTest::newRow("none beside") << "empty" << "bin" << true;
    QTest::newRow("one beside that may not be run") << "plain" << "bin" << true;
    QTest::newRow("beside, not on PATH") << "bin" << "empty" << false;
    QTest::newRow("beside, PATH empty") << "bin" << "" << false;
    // What counts is the first folder on PATH that holds the program, not the first folder:
    // "empty" is passed over and "bin" decides.
    QTest::newRow("beside and the first on PATH") << "bin" << "empty:bin:other" << true;
    QTest::newRow("PATH finds it through a link") << "bin" << "link" << true;
    // The bare name would run the copy in "other", so the command has to spell out the path.
    QTest::newRow("PATH finds another first") << "bin" << "other:bin" << false;
    QTest::newRow("a folder name a shell would split") << "it's here" << "bin" << false;
}

// Lays out the folders, asks LinesProgram which name to use for a window in `folder` under the
// given PATH, and compares. Where a full path is expected, the shell also has to be able to run
// it.
void TestPaneMenu::linesProgramBesideTheWindow() {
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(bool, bare);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir root(scratch.path());
    for (const char* name : {"bin", "other", "empty", "plain", "it's here"}) QVERIFY(root.mkdir(QLatin1String(name)));
    // Each a program of its own (a copy), as in folders unpacked apart.
    for (const char* name : {"bin", "other", "it's here"})
        QVERIFY(QFile::copy(QStringLiteral(VANTILE_LINES), root.filePath(QLatin1String(name) + "/vantile-lines")));
    // The first argument is the target and the second the link made, so "link" leads to the same
    // program file as "bin".
    QVERIFY(QFile::link(root.filePath("bin"), root.filePath("link")));
    QVERIFY(windowtest::WriteFile(root.filePath("plain/vantile-lines"), {}));
    QStringList entries;
    for (const QString& entry : path.split(u':', Qt::SkipEmptyParts)) entries.append(root.filePath(entry));

    const QString program = QString::fromStdString(
        vantile::LinesProgram(root.filePath(folder).toStdString(), entries.join(u':').toStdString()));
    const QString beside = root.filePath(folder + "/vantile-lines");
    // The full path is expected in single quotes even when no character in it needs them. For
    // "it's here" it ends in /it'\''s here/vantile-lines'.
    QCOMPARE(program, bare ? QStringLiteral("vantile-lines")
                           : "'" + QString(beside).replace(QLatin1String("'"), QLatin1String("'\\''")) + "'");
    if (bare) return;
    // Pasted into a shell whose PATH has no vantile-lines, it runs the one beside.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces PATH instead of extending it, so that the program can be found through its full
    // path and not through a folder the test run happens to have.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), program + " --version"});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);
    QVERIFY(shell.readAllStandardOutput().startsWith("vantile-lines "));
}

VANTILE_QTEST_MAIN(TestPaneMenu)
#include "tst_pane_menu.moc"
