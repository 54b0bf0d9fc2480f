/*
 * Paints a fixed-size start-up picture and keeps one status label on top of it. The background,
 * mark and texts are drawn in paintEvent, while setStatus changes the label and forces it onto the
 * screen, because the caller is busy and does not return to the event loop between steps.
 */
#include "TfrmSplash.h"

#include "Product.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfrmSplash"));
    setFixedSize(470, 294);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPixelSize(14);
    Label1->setFont(f);
    // The transparent background lets the painted gradient show behind the text.
    Label1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    Label1->setGeometry(16, 258, 440, 22);
    Label1->setText(QStringLiteral("系统正在启动，请稍候 ....."));
    // Subtracting the window's own centre turns the screen's centre into a top-left corner: on a
    // free area of 1920 x 1080 at the origin, (959, 539) less (234, 146) gives (725, 393). Without
    // a screen the position is left alone.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::setStatus(const QString& text)
{
    Label1->setText(text);
    // repaint draws at once, where update would wait for the event loop. The processEvents call
    // then lets pending window events through but holds back keys and clicks. Timers and queued
    // slots can still run inside this call, so callers must be ready for that.
    Label1->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfrmSplash::status() const
{
    return Label1->text();
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0.0, QColor(0x1f, 0x5f, 0xa8));
    // Two stops only 0.01 apart make a nearly sharp edge about 3 pixels high near y = 182 to 185.
    // The white title lies on the dark part above it, the black status text on the light part
    // below.
    bg.setColorAt(0.62, QColor(0x6f, 0xa8, 0xdc));
    bg.setColorAt(0.63, QColor(0xe8, 0xf0, 0xf8));
    bg.setColorAt(1.0, QColor(0xd4, 0xe2, 0xf0));
    p.fillRect(rect(), bg);

    // A stylised ledger mark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(26, 34, 92, 112), 8, 8);
    p.setBrush(QColor(255, 255, 255, 200));
    // The bars start at y = 54, 74, 94 and 114, so the last ends at 120, inside the panel that
    // ends at 146.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(40, 54 + i * 20, 64, 6));

    QFont title = font();
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(136, 48, 320, 44), Qt::AlignLeft | Qt::AlignVCenter, Product::ProductName().trimmed());
    QFont sub = font();
    sub.setPixelSize(16);
    p.setFont(sub);
    p.drawText(QRect(138, 100, 320, 28), Qt::AlignLeft | Qt::AlignVCenter, Product::ProductVersion());
    p.setPen(QColor(0x1f, 0x3f, 0x6f));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's size; shrinking it keeps the
    // right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
