// The standard icons read at their first drawing: each draws and measures as the
// style's own, and the chooser made with them looks as it does without them.
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "app/deferred_icons.h"
#include "app/routes/open_picture_dialog.h"
#include "qt_test_main.h"
#include "window_script.h"

using vantile::DeferredIconStyle;

namespace {
// Everything a drawing or a layout learns of `icon` at `scale`, as text and pictures.
struct Seen {
    bool null;
    QList<QSize> sizes;
    QList<QSize> actual;
    QList<QImage> pictures;
};

Seen Look(const QIcon& icon, qreal scale) {
    Seen seen{icon.isNull(), icon.availableSizes(), {}, {}};
    for (int side : {12, 16, 24, 32, 48, 256}) seen.actual.append(icon.actualSize(QSize(side, side)));
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (int side : {16, 32}) {
            const QPixmap pixmap = icon.pixmap(QSize(side, side), scale, mode);
            QImage image = pixmap.toImage();
            image.setText(QStringLiteral("ratio"), QString::number(pixmap.devicePixelRatio()));
            seen.pictures.append(image);
        }
    QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    icon.paint(&painter, QRect(2, 3, 30, 20));
    painter.end();
    seen.pictures.append(painted);
    return seen;
}

// The chooser's picture once its folder, the working one holding one file, is listed and drawn.
QImage ChooserPicture() {
    vantile::PictureFileDialog dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return {};
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 1; })) return {};
    QTest::qWait(200);  // the file's details and icon come after its row
    return dialog.grab().toImage();
}
}  // namespace

class TestDeferredIcons : public QObject {
    Q_OBJECT
private slots:
    void drawsAndMeasuresAsTheStyle_data();
    void drawsAndMeasuresAsTheStyle();
    void othersComeFromTheStyle();
    void chooserLooksTheSame();
};

void TestDeferredIcons::drawsAndMeasuresAsTheStyle_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<qreal>("scale");
    const QMetaEnum names = QMetaEnum::fromType<QStyle::StandardPixmap>();
    for (int i = 0; i < names.keyCount(); ++i) {
        const auto icon = QStyle::StandardPixmap(names.value(i));
        if (!DeferredIconStyle::Deferred(icon)) continue;
        for (qreal scale : {1.0, 2.0})
            QTest::addRow("%s x%g", names.key(i), scale) << int(icon) << scale;
    }
}

void TestDeferredIcons::drawsAndMeasuresAsTheStyle() {
    QFETCH(int, icon);
    QFETCH(qreal, scale);
    auto* style = qobject_cast<DeferredIconStyle*>(QApplication::style());
    QVERIFY(style != nullptr);
    const auto which = QStyle::StandardPixmap(icon);
    const Seen own = Look(style->baseStyle()->standardIcon(which), scale);
    const Seen deferred = Look(style->standardIcon(which), scale);
    QVERIFY(!own.null);  // a deferred icon says it is there before it is read
    QCOMPARE(deferred.null, own.null);
    QCOMPARE(deferred.sizes, own.sizes);
    QCOMPARE(deferred.actual, own.actual);
    QCOMPARE(deferred.pictures.size(), own.pictures.size());
    for (qsizetype i = 0; i < own.pictures.size(); ++i) {
        QCOMPARE(deferred.pictures[i].text(QStringLiteral("ratio")), own.pictures[i].text(QStringLiteral("ratio")));
        QCOMPARE(deferred.pictures[i], own.pictures[i]);
    }
}

// Icons asked for with an option, and those not deferred, are the style's own.
void TestDeferredIcons::othersComeFromTheStyle() {
    auto* style = qobject_cast<DeferredIconStyle*>(QApplication::style());
    QVERIFY(style != nullptr);
    QVERIFY(!DeferredIconStyle::Deferred(QStyle::SP_MessageBoxWarning));
    const QIcon warning = style->standardIcon(QStyle::SP_MessageBoxWarning);
    QCOMPARE(warning.pixmap(32).toImage(), style->baseStyle()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage());
    QStyleOption option;
    const QIcon folder = style->standardIcon(QStyle::SP_DirIcon, &option);
    QCOMPARE(folder.pixmap(16).toImage(), style->baseStyle()->standardIcon(QStyle::SP_DirIcon).pixmap(16).toImage());
}

// Made under the application's own style and under the deferring one, the chooser
// shows the same picture.
void TestDeferredIcons::chooserLooksTheSame() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(windowtest::WriteFile(folder.filePath(QStringLiteral("a.png")), windowtest::PictureA()));
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const QImage deferred = ChooserPicture();
    QVERIFY(!deferred.isNull());
    // The application's own style again, then the deferring one back for what follows.
    auto* style = qobject_cast<DeferredIconStyle*>(QApplication::style());
    QVERIFY(style != nullptr);
    QApplication::setStyle(QStyleFactory::create(style->baseStyle()->name()));
    QVERIFY(qobject_cast<DeferredIconStyle*>(QApplication::style()) == nullptr);
    const QImage own = ChooserPicture();
    vantile::DeferStandardIcons();
    QDir::setCurrent(working);
    QVERIFY(!own.isNull());
    QCOMPARE(deferred.size(), own.size());
    QCOMPARE(deferred, own);
}

VANTILE_QTEST_MAIN(TestDeferredIcons)
#include "tst_deferred_icons.moc"
