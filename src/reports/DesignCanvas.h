#pragma once

#include <optional>

#include "TemplateEditor.h"

#include <QList>
#include <QWidget>

// The page of the designer: bands stacked under their caption strips, their elements drawn as
// the report prints them, a selection with handles. Mouse and keys turn into edits of the
// template editor; the canvas itself changes nothing. Sits in a scroll area.
class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    // The mime type of a field or variable dragged from the data tree: the expression as UTF-8.
    static QString fieldMimeType() { return QStringLiteral("application/x-quorvex-report-field"); }
    // Height of a band's caption strip, in logical units.
    static constexpr int Strip = 45;
    // Screen pixels around the paper.
    static constexpr int Border = 16;

    DesignCanvas(TemplateEditor* editor, QWidget* parent = nullptr);

    // Where relative picture files are found.
    void setFolder(const QString& folder);

    const QList<ElementRef>& selection() const { return m_selection; }
    void setSelection(const QList<ElementRef>& refs);
    // The band new elements go into: the selected band, the band of the selection, else the
    // first data band (or the first band); -1 without bands.
    int currentBand() const;
    void setCurrentBand(int band);
    // The band clicked on (its strip or its empty area), -1 after a click beside every band.
    int chosenBand() const { return m_band; }
    // Where the last click on the empty area of chosenBand() was, in units of that band; none
    // after a click elsewhere or once the selection or the chosen band changed.
    std::optional<QPoint> chosenPoint() const { return m_chosenPoint; }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }

    // Top of a band's area (below its strip) in logical units from the paper's top.
    int bandTop(int band) const;
    // Screen point of a point in logical units of a band.
    QPoint toScreen(int band, const QPoint& units) const;

    // Inserts a text showing an expression at a point of a band, selected.
    ElementRef dropExpression(int band, const QPoint& units, const QString& expression);

    // Re-reads the template after any change: size, selection still valid, repaint.
    void templateChanged();

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    // An edit was refused; the window shows why.
    void refused(const QString& why);
    // One step of the zoom list up (positive) or down.
    void zoomStep(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Ctrl and the wheel zoom; the wheel alone scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    std::optional<QPoint> m_chosenPoint;
    enum class Drag { None, Move, Resize, Rubber, BandHeight };

    double scale() const;
    QPointF toUnits(const QPoint& screen) const;
    // The band whose strip or area holds a height (logical units); -1 for none.
    int bandAtY(double y, bool* onStrip = nullptr) const;
    ElementRef elementAt(const QPointF& units) const;
    int handleAt(const QPoint& screen) const;
    QRect screenRect(const ElementRef& ref, const QPoint& shift = {}) const;
    QList<QRect> handleRects(const QRect& r) const;
    int snap(int value) const;
    QRect resized(const QRect& r, const QPoint& delta) const;
    bool isSelected(const ElementRef& ref) const;
    void finishMove();
    void paintBand(QPainter& p, int band);

    TemplateEditor* m_editor;
    QString m_folder;
    QList<ElementRef> m_selection;
    int m_band = -1;
    double m_zoom = 1.0;
    bool m_snap = true;

    Drag m_drag = Drag::None;
    QPoint m_pressScreen;
    QPointF m_pressUnits;
    QPoint m_delta; // logical units, snapped
    int m_handle = -1;
    int m_dragBand = -1;
    QRect m_rubber; // screen
    QList<ElementRef> m_rubberBase;
};
