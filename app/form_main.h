// The main window TForm1 and its one instance Form1.
#pragma once

#include <memory>

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMainWindow>

#include "load/user_remaps.h"
#include "routes/open_picture_dialog.h"

class QAction;
class QMenu;
class QMenuBar;
class QMetaMethod;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TForm1;
}

namespace vantile {
class AnchorLayer;
class Bevel;
class ColourListModel;
class DropTarget;
class EarlyPicture;
class FileWatch;
class ListBox;
class MenuStyle;
class NewPicture;
class Panel;
class Picture;
class PictureView;
class SpeedButton;
struct FileStamp;
}  // namespace vantile

// All state lives in the controls; the layout comes from form_main.ui and every
// handler is bound there by name.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds every control from the layout, binds the handlers, then runs FormCreate.
    // Throws vantile::LayoutFault when a binding of the layout does not resolve.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The component references, in declaration order.
    vantile::PictureView* Image1;
    vantile::PictureView* Image2;
    vantile::ListBox* ColourList;
    QPlainTextEdit* Lines;
    vantile::PictureChooser OpenPictureDialog;
    QPushButton* Button2;
    QPushButton* Button3;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* LoadPNG1;
    QAction* N1;
    QAction* Exit1;
    QList<QIcon> PngImageList1;
    vantile::Bevel* Bevel1;
    vantile::SpeedButton* PngSpeedButton1;
    vantile::Panel* Panel1;
    vantile::Panel* Panel2;
    vantile::Panel *Panel3, *Panel4, *Panel5, *Panel6, *Panel7, *Panel8, *Panel9, *Panel10;
    vantile::Panel *Panel11, *Panel12, *Panel13, *Panel14, *Panel15, *Panel16, *Panel17, *Panel18;
    vantile::Panel* Panel19;

    // The rows of ColourList: the ColourMap.
    vantile::ColourListModel* ColourItems;

    // Swatch k (0..15): Panel3 for 0 up to Panel18 for 15.
    vantile::Panel* Swatch(int k) const;

    // Loads `file_name` as if it had been chosen (a drop); a failure shows its box
    // over the window.
    void OpenFile(const QString& file_name);
    // The same for a name as the file system holds it (the command line).
    void OpenNativeFile(const QByteArray& file_name);
    // The command line's file, read while the window was made: the next load, if of
    // that name, takes the picture from it instead of reading the file.
    void TakeEarlyPicture(std::unique_ptr<vantile::EarlyPicture> early);
    // The file the window shows and watches, as Qt shows its name; empty before the first load.
    const QString& LoadedFile() const { return loaded_file_; }
    // The same name as the file system holds it.
    const QByteArray& LoadedNativeFile() const { return loaded_native_; }
    // The re-maps the user made since the file was loaded, kept across reloads.
    const vantile::UserRemaps& Remaps() const { return user_remaps_; }
    // The Load command from the step after the chooser; every route into a load runs
    // it. `reload` keeps the user's re-maps, the selection and the scroll positions.
    void LoadPicture(const QString& file_name, bool reload);
    void LoadPicture(const QByteArray& native_name, bool reload);
    // What the file watch runs when LoadedFile() changed on disk: a reload whose
    // failure is shown only when `show_failure`, and otherwise left to the watch.
    void ReloadFile(bool show_failure);

public slots:
    // The handlers, bound by name from the layout; each takes the control that raised the event.
    void Button1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void ColourListClick(QObject* Sender);
    void Panel2Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Exit1Click(QObject* Sender);

signals:
    // A bound event is about to run handler `name` (inside the failure display).
    void HandlerStarted(const QString& name);

private:
    // Where the list and the pane stood before a load; a reload goes back there.
    struct ViewPlace {
        int selected;  // the selected entry, -1 for none
        vantile::TColor selected_colour;
        int pane_scroll;
        int list_scroll;
    };

    // The construction's steps, in order.
    void TakeComponents();
    void SetUpColourList();
    void ResolveImageIndexes();
    void StyleMenus();
    void PlaceClientArea();
    void BindHandlers();

    void RunHandler(const QMetaMethod& handler, QObject* sender);
    void AssignMenuAccessKeys();
    void SetClientSize();

    // LoadPicture's steps, in order.
    ViewPlace CurrentPlace() const;
    // The file becomes the one loaded and watched; `reload` keeps the re-maps.
    void FollowFile(const QByteArray& native_name, const vantile::FileStamp& stamp, bool reload);
    // Takes every part of `made`, which was waited for, and `source` into the window.
    void ShowNewPicture(vantile::Picture source, vantile::NewPicture& made);
    // Gives the user's re-maps back to the entries whose colour is still there; returns
    // where the colour of entry `selected` went (-1: gone, or no `selected`).
    int GiveBackRemaps(int selected, vantile::TColor selected_colour);
    // A new picture shows from its top; a reload keeps the list's and the pane's place
    // and the selection at `selection`.
    void ShowFromTop();
    void RestorePlace(const ViewPlace& place, int selection);
    // The selected entry's position, or -1 when none is selected or the list is empty.
    int SelectedEntry() const;
    // The pane takes the codes' text `lines` (ASCII).
    void ShowLines(const std::string& lines);
    // Panel19 shows palette index `index`: its colour, its number, its label colour.
    void ShowPaletteIndex(int index);
    // Drops, the file watch, the context menus of the pane and the mapped picture, and
    // the tooltips: none adds a control.
    void AddOpenRoutesAndTips();

    std::unique_ptr<Ui::TForm1> ui_;
    vantile::AnchorLayer* anchors_;
    vantile::MenuStyle* menu_style_;
    vantile::DropTarget* drops_ = nullptr;
    vantile::FileWatch* file_watch_;
    vantile::UserRemaps user_remaps_;
    QString loaded_file_;
    QByteArray loaded_native_;
    std::unique_ptr<vantile::EarlyPicture> early_;
};

// The one window, set as its construction begins and valid until the program ends.
extern TForm1* Form1;
