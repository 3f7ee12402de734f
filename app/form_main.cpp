#include "form_main.h"

#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "colour/palette.h"
#include "pipeline/line_text.h"
#include "pipeline/load_picture.h"
#include "pipeline/stages.h"
#include "colour_list_model.h"
#include "controls/access_keys.h"
#include "controls/anchors.h"
#include "controls/event_bindings.h"
#include "controls/failure_display.h"
#include "controls/list_box.h"
#include "controls/menu_style.h"
#include "controls/panel.h"
#include "controls/picture_bridge.h"
#include "controls/picture_view.h"
#include "copy_out/pane_menu.h"
#include "copy_out/picture_menu.h"
#include "copy_out/shell_command.h"
#include "load/early_picture.h"
#include "load/new_picture.h"
#include "pane_text.h"
#include "routes/drop_target.h"
#include "routes/file_watch.h"
#include "routes/native_name.h"
#include "routes/open_picture_dialog.h"
#include "tooltips.h"
#include "ui_form_main.h"

TForm1* Form1 = nullptr;

namespace {
constexpr int kDefaultItemHeight = 13;

// The 16 px icon and its 32 px drawing for a device pixel ratio of 2, whatever the
// ratio of the screen at start-up.
QIcon MenuIcon(const QString& stem) {
    QIcon icon;
    icon.addFile(stem + QStringLiteral(".png"));
    icon.addFile(stem + QStringLiteral("@2x.png"));
    return icon;
}
}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    // The resources live in a static library, where nothing else would pull them in.
    Q_INIT_RESOURCE(vantile);
    ui_->setupUi(this);
    TakeComponents();
    SetUpColourList();
    // References between components, resolved once all exist.
    ResolveImageIndexes();
    StyleMenus();
    PlaceClientArea();
    BindHandlers();
    AddOpenRoutesAndTips();
}

void TForm1::TakeComponents() {
    Image1 = ui_->Image1;
    Image2 = ui_->Image2;
    ColourList = ui_->ColourList;
    Lines = ui_->Lines;
    OpenPictureDialog.MakeOnceActive(this, [this](vantile::PictureFileDialog* dialog) {
        if (drops_ != nullptr) drops_->Cover(dialog);
    });
    Button2 = ui_->Button2;
    Button3 = ui_->Button3;
    MainMenu1 = ui_->MainMenu1;
    File1 = ui_->File1;
    LoadPNG1 = ui_->LoadPNG1;
    N1 = File1->actions().at(1);
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = ui_->Exit1;
    PngImageList1 = {MenuIcon(QStringLiteral(":/icons/png_image0")), MenuIcon(QStringLiteral(":/icons/png_image1"))};
    Bevel1 = ui_->Bevel1;
    PngSpeedButton1 = ui_->PngSpeedButton1;
    Panel1 = ui_->Panel1;
    Panel2 = ui_->Panel2;
    Panel3 = ui_->Panel3, Panel4 = ui_->Panel4, Panel5 = ui_->Panel5, Panel6 = ui_->Panel6;
    Panel7 = ui_->Panel7, Panel8 = ui_->Panel8, Panel9 = ui_->Panel9, Panel10 = ui_->Panel10;
    Panel11 = ui_->Panel11, Panel12 = ui_->Panel12, Panel13 = ui_->Panel13, Panel14 = ui_->Panel14;
    Panel15 = ui_->Panel15, Panel16 = ui_->Panel16, Panel17 = ui_->Panel17, Panel18 = ui_->Panel18;
    Panel19 = ui_->Panel19;
}

void TForm1::SetUpColourList() {
    const QVariant item_height = ColourList->property("ItemHeight");
    ColourItems = new vantile::ColourListModel(item_height.isValid() ? item_height.toInt() : kDefaultItemHeight, this);
    ColourList->setModel(ColourItems);
}

void TForm1::StyleMenus() {
    menu_style_ = new vantile::MenuStyle();
    menu_style_->setParent(this);
    MainMenu1->setStyle(menu_style_);
    File1->setStyle(menu_style_);
    AssignMenuAccessKeys();
    connect(File1, &QMenu::aboutToShow, this, &TForm1::AssignMenuAccessKeys);
}

void TForm1::PlaceClientArea() {
    anchors_ = new vantile::AnchorLayer(centralWidget(), centralWidget()->minimumSize());
    SetClientSize();
    ColourList->setFocus();
}

void TForm1::BindHandlers() {
    vantile::EventBindings bindings;
    try {
        bindings = vantile::ResolveEventBindings(this, staticMetaObject);
    } catch (const vantile::LayoutFault&) {
        Form1 = nullptr;  // no window will be left to refer to
        throw;
    }
    for (const vantile::EventBinding& click : bindings.clicks)
        click.connect(click.source, this, [this, click] { RunHandler(click.handler, click.source); });
    // The create handler runs once every event is bound.
    if (bindings.on_create.isValid()) RunHandler(bindings.on_create, this);
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

vantile::Panel* TForm1::Swatch(int k) const {
    vantile::Panel* const swatches[vantile::kPaletteSize] = {Panel3,  Panel4,  Panel5,  Panel6,  Panel7,  Panel8,
                                                             Panel9,  Panel10, Panel11, Panel12, Panel13, Panel14,
                                                             Panel15, Panel16, Panel17, Panel18};
    return swatches[k];
}

void TForm1::SetClientSize() {
    // The client area is the central widget; the menu bar sits above it.
    const QSize client = centralWidget()->minimumSize();
    resize(client.width(), client.height() + MainMenu1->sizeHint().height());
}

void TForm1::ResolveImageIndexes() {
    for (QAction* action : findChildren<QAction*>()) {
        const QVariant index = action->property("ImageIndex");
        if (index.isValid() && index.toInt() >= 0 && index.toInt() < PngImageList1.size())
            action->setIcon(PngImageList1.at(index.toInt()));
    }
}

void TForm1::AssignMenuAccessKeys() {
    // Each group of siblings gets its keys afresh from the stored captions.
    for (const QList<QAction*>& group : {MainMenu1->actions(), File1->actions()}) {
        QStringList captions;
        for (QAction* action : group) {
            if (!action->property("Caption").isValid()) action->setProperty("Caption", action->text());
            const bool takes_key = action->isVisible() && !action->isSeparator();
            captions.append(takes_key ? action->property("Caption").toString() : QString());
        }
        const QStringList keyed = vantile::WithAccessKeys(captions);
        for (qsizetype i = 0; i < group.size(); ++i)
            if (!captions.at(i).isEmpty()) group.at(i)->setText(keyed.at(i));
    }
}

void TForm1::RunHandler(const QMetaMethod& handler, QObject* sender) {
    emit HandlerStarted(QString::fromLatin1(handler.name()));
    vantile::RunGuarded(this, [&] { handler.invoke(this, Qt::DirectConnection, Q_ARG(QObject*, sender)); });
}

// The handlers, in menu order first, then the list, the swatches and the refresh chain.

void TForm1::Button1Click(QObject*) {
    if (!OpenPictureDialog->Execute()) return;
    LoadPicture(vantile::NativeName(OpenPictureDialog->FileName()), false);
}

void TForm1::FormCreate(QObject*) {
    for (int k = 0; k < vantile::kPaletteSize; ++k) Swatch(k)->SetColor(vantile::ToQColor(vantile::PaletteColour(k)));
}

void TForm1::ColourListClick(QObject*) {
    const int position = SelectedEntry();
    if (position < 0) return;
    Panel2->SetColor(vantile::ToQColor(ColourItems->Map().EntryColour(position)));
    ShowPaletteIndex(ColourItems->Map().EntryPaletteColour(position).index);
}

void TForm1::Panel2Click(QObject* Sender) {
    const auto* swatch = qobject_cast<vantile::Panel*>(Sender);
    const int position = SelectedEntry();
    if (swatch == nullptr || position < 0) return;
    // Only that row changes; the selection stays and no handler runs.
    ColourItems->RemapEntry(position, swatch->Tag());
    user_remaps_.Record(ColourItems->Map().EntryColour(position), swatch->Tag(), position);
    ShowPaletteIndex(swatch->Tag());
    Button2Click(nullptr);
}

void TForm1::Button2Click(QObject*) {
    Image2->SetPicture(vantile::MapPicture(Image1->GetPicture(), ColourItems->Map()));
    Button3Click(nullptr);
}

void TForm1::Button3Click(QObject*) {
    const std::optional<std::vector<vantile::LineCode>> codes = vantile::EncodeLines(Image2->GetPicture());
    if (!codes) return;  // no result: the pane keeps what it had
    ShowLines(vantile::LinesText(*codes));
}

void TForm1::ShowLines(const std::string& lines) {
    // The codes are ASCII: widened as Latin-1, with no UTF-8 decoding of a MiB of digits.
    vantile::ReplacePaneText(Lines, QString::fromLatin1(lines.data(), static_cast<qsizetype>(lines.size())));
}

void TForm1::Exit1Click(QObject*) { close(); }

int TForm1::SelectedEntry() const {
    const int position = ColourList->ItemIndex();
    return position >= 0 && position < ColourItems->Map().Count() ? position : -1;
}

void TForm1::ShowPaletteIndex(int index) {
    Panel19->SetColor(vantile::ToQColor(vantile::PaletteColour(index)));
    Panel19->SetCaption(QString::number(index));
    Panel19->SetCaptionColor(vantile::ToQColor(vantile::IndexLabelColour(index)));
}

// The routes into a load besides the chooser, and the reload.

void TForm1::OpenFile(const QString& file_name) { OpenNativeFile(vantile::NativeName(file_name)); }

void TForm1::OpenNativeFile(const QByteArray& file_name) {
    vantile::RunGuarded(this, [&] {
        OpenPictureDialog.SetFileName(QFile::decodeName(file_name));
        LoadPicture(file_name, false);
    });
}

void TForm1::TakeEarlyPicture(std::unique_ptr<vantile::EarlyPicture> early) { early_ = std::move(early); }

void TForm1::LoadPicture(const QString& file_name, bool reload) { LoadPicture(vantile::NativeName(file_name), reload); }

void TForm1::LoadPicture(const QByteArray& native_name, bool reload) {
    const ViewPlace place = CurrentPlace();
    // Cleared before the file is touched, so a failed load leaves no selection; a
    // failed reload leaves everything as it was.
    if (!reload) ColourList->SetItemIndex(-1);
    // Read once, by the first load after the window was made, and only for its name.
    const std::unique_ptr<vantile::EarlyPicture> early =
        !reload && early_ && early_->Name() == native_name ? std::move(early_) : nullptr;
    early_.reset();
    // Taken before the file is read: a save while it is read is seen afterwards.
    const vantile::FileStamp stamp = early ? early->Stamp() : vantile::StampOf(native_name);
    if (early) early->Wait();
    // The bytes the file system gave: a name that is not UTF-8 is opened as it is.
    vantile::Picture source = early ? vantile::Picture() : vantile::LoadSourcePicture(native_name.toStdString());
    // A new picture starts without the old one's re-maps; they are cleared once it shows.
    const bool remapped = reload && !user_remaps_.All().empty();
    if (!remapped) {
        // What the chain would make of it, made while the map is collected. The mapped
        // picture has the source's size and transparency mark.
        std::optional<vantile::NewPicture> here;
        if (!early) here.emplace(source, vantile::PictureView::NeedsImage(source));
        vantile::NewPicture& made = early ? early->Made() : *here;
        // Nothing shows until every part is there: a part that fails leaves the window as it was.
        made.Wait();
        // Only a picture that shows is the one named and watched.
        FollowFile(native_name, stamp, reload);
        ShowNewPicture(std::move(early ? early->Source() : source), made);
    } else {
        FollowFile(native_name, stamp, reload);
        Image1->SetPicture(std::move(source));
        ColourItems->Reset([&](vantile::ColourMap& map) { vantile::CollectColours(Image1->GetPicture(), map); });
    }
    const int selection = GiveBackRemaps(reload ? place.selected : -1, place.selected_colour);
    if (remapped) Button2Click(nullptr);
    const QString tip =
        vantile::PictureToolTip(loaded_file_, Image1->GetPicture().Width(), Image1->GetPicture().Height());
    Image1->setToolTip(tip);
    Image2->setToolTip(tip);
    if (reload)
        RestorePlace(place, selection);
    else
        ShowFromTop();
}

TForm1::ViewPlace TForm1::CurrentPlace() const {
    const int selected = SelectedEntry();
    return {selected, selected >= 0 ? ColourItems->Map().EntryColour(selected) : 0,
            Lines->verticalScrollBar()->value(), ColourList->verticalScrollBar()->value()};
}

void TForm1::FollowFile(const QByteArray& native_name, const vantile::FileStamp& stamp, bool reload) {
    if (!reload) user_remaps_.Clear();
    loaded_native_ = native_name;
    loaded_file_ = QFile::decodeName(native_name);
    file_watch_->Follow(native_name, stamp);
}

void TForm1::ShowNewPicture(vantile::Picture source, vantile::NewPicture& made) {
    if (made.HasCodes()) ShowLines(made.Lines());
    Image1->SetPicture(std::move(source), made.TakeSourceImage());
    ColourItems->Reset([&](vantile::ColourMap& map) { map = made.TakeMap(); });
    Image2->SetPicture(made.TakeMappedPicture(), made.TakeMappedImage());
}

int TForm1::GiveBackRemaps(int selected, vantile::TColor selected_colour) {
    // The user's re-maps whose colour is still there, and where the selected colour
    // went; the rest of the entries keep the 15 + 1 rule.
    std::vector<vantile::TColor> kept;
    std::vector<int> last_seen;
    for (const vantile::UserRemaps::Remap& remap : user_remaps_.All()) {
        kept.push_back(remap.colour);
        last_seen.push_back(remap.position);
    }
    if (selected >= 0) {
        kept.push_back(selected_colour);
        last_seen.push_back(selected);
    }
    const std::vector<int> positions = vantile::PositionsOf(ColourItems->Map(), kept, last_seen);
    user_remaps_.Relocate(positions);
    for (std::size_t i = 0; i < user_remaps_.All().size(); ++i)
        if (positions[i] >= 0) ColourItems->RemapEntry(positions[i], user_remaps_.All()[i].index);
    return selected >= 0 ? positions.back() : -1;
}

void TForm1::ShowFromTop() {
    // A new picture is read from its top: the old list's and pane's places mean nothing in it.
    ColourList->scrollToTop();
    ColourList->horizontalScrollBar()->setValue(0);
    Lines->verticalScrollBar()->setValue(0);
    Lines->horizontalScrollBar()->setValue(0);
}

void TForm1::RestorePlace(const ViewPlace& place, int selection) {
    if (selection >= 0) {
        // A selection makes the list lay out its rows at once, and slower with a row
        // current: laid out first, as a load's first paint would.
        ColourList->doItemsLayout();
        ColourList->SetItemIndex(selection);
        ColourListClick(nullptr);
    }
    ColourList->verticalScrollBar()->setValue(place.list_scroll);
    Lines->verticalScrollBar()->setValue(place.pane_scroll);
    // The selected colour may have moved out of the part in view: it is brought back.
    if (selection >= 0) ColourList->scrollTo(ColourItems->index(selection, 0));
}

void TForm1::ReloadFile(bool show_failure) {
    const std::optional<std::string> failure = vantile::FailureOf([this] { LoadPicture(loaded_native_, true); });
    if (!failure) return;
    if (show_failure)
        vantile::ShowFailure(this, *failure);
    else
        file_watch_->ReloadFailed();
}

void TForm1::AddOpenRoutesAndTips() {
    drops_ = new vantile::DropTarget(this);
    connect(drops_, &vantile::DropTarget::FileDropped, this, &TForm1::OpenFile);
    file_watch_ = new vantile::FileWatch(this);
    connect(file_watch_, &vantile::FileWatch::Changed, this, [this] { ReloadFile(false); });
    connect(file_watch_, &vantile::FileWatch::StillBroken, this, [this] { ReloadFile(true); });
    vantile::InstallPaneMenu(Lines, [this] {
        vantile::PaneCodes pane{loaded_native_.toStdString(), {}, user_remaps_.PresentIn(ColourItems->Map())};
        // Run from a build tree or an unpacked folder, the command beside this program.
        const char* path = std::getenv("PATH");
        pane.lines_program = vantile::LinesProgram(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                                                   path != nullptr ? path : "");
        if (const auto codes = vantile::EncodeLines(Image2->GetPicture())) pane.codes = *codes;
        return pane;
    });
    vantile::InstallPictureMenu(Image2, this, [this] { return loaded_file_; });
    vantile::InstallEntryToolTips(ColourList, ColourItems);
    for (int k = 0; k < vantile::kPaletteSize; ++k) Swatch(k)->setToolTip(vantile::SwatchToolTip(k));
}
