// A flat panel: colour, centred caption in its own colour, an integer Tag, a click.
#pragma once

#include <QColor>
#include <QWidget>

namespace vantile {

class Panel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor)
    Q_PROPERTY(QColor captionColor READ CaptionColor WRITE SetCaptionColor)
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool bordered READ Bordered WRITE SetBordered)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit Panel(QWidget* parent = nullptr);

    // The fill inside the frame.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    // The colour of the caption text.
    QColor CaptionColor() const { return caption_color_; }
    void SetCaptionColor(const QColor& color);
    // The text centred in the panel.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // Whether a one-pixel frame in the window-frame colour surrounds the fill.
    bool Bordered() const { return bordered_; }
    void SetBordered(bool bordered);
    // The datum a shared handler reads.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

signals:
    // A mouse press and release, both on the panel.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color_;
    QColor caption_color_;
    QString caption_;
    bool bordered_ = false;
    int tag_ = 0;
    bool pressed_ = false;
};

}  // namespace vantile
