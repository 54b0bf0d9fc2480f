#pragma once

#include "TemplateEditor.h"

#include <QStringList>
#include <QWidget>

class DesignCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

// The properties of what the canvas has selected: the elements (the first one's values shown,
// an edit applies to all), else the current band, else the page. Every edit goes to the
// template editor; a refused one is reported and the shown value goes back.
class DesignPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    DesignPropertyPanel(TemplateEditor* editor, DesignCanvas* canvas, QWidget* parent = nullptr);

    // Names offered for a band's data source.
    void setSourceNames(const QStringList& names);
    // Shows the values of the selection again (after any change).
    void refresh();

    // Which page shows: 0 elements, 1 band, 2 page.
    int currentPage() const;

    // The display patterns the program itself uses, offered for the format.
    static QStringList formatPatterns();

    // The editors, for tests and for the window's tab order.
    QLineEdit* contentEdit() const { return m_content; }
    QComboBox* paperBox() const { return m_paper; }
    QComboBox* symbologyBox() const { return m_symbology; }

Q_SIGNALS:
    void refused(const QString& why);

private:
    QWidget* buildElementPage();
    // The editor of one row of the property table, its changes sent to the template editor.
    QWidget* elementEditor(const TemplateProperties::ElementPropertyInfo& info);
    QWidget* buildBandPage();
    QWidget* buildPagePage();
    QDoubleSpinBox* millimetres(double max);
    void setElement(TemplateEditor::ElementProperty property, const QVariant& value);
    void setBand(TemplateEditor::BandProperty property, const QVariant& value);
    void setPage(TemplateEditor::PageProperty property, const QVariant& value);
    void report(bool ok);
    void alignmentChosen();
    void frameChosen();
    void paperChosen(int index);
    void chooseFile();
    // An editable colour box: a named colour chosen from its list, or "#rrggbb" typed.
    QComboBox* colourBox(TemplateEditor::ElementProperty property, bool allowNone);
    static void showColour(QComboBox* box, const QString& value);
    void refreshElement();
    void refreshBand();
    void refreshPage();

    TemplateEditor* m_editor;
    DesignCanvas* m_canvas;
    bool m_filling = false;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_title = nullptr;

    // An element property's editor and the row of the form that shows it.
    struct ElementEditor
    {
        TemplateProperties::ElementPropertyInfo info;
        QWidget* widget;
        QWidget* row;
    };
    QFormLayout* m_elementForm = nullptr;
    QList<ElementEditor> m_elementEditors; // in the table's order
    // The editors with rules or accessors of their own.
    QLineEdit* m_name = nullptr;
    QLineEdit* m_content = nullptr;
    QComboBox* m_hAlign = nullptr;
    QComboBox* m_vAlign = nullptr;
    QCheckBox* m_frame[4] = {};
    QCheckBox* m_wrap = nullptr;
    QCheckBox* m_shrink = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_symbology = nullptr;

    QLineEdit* m_bandName = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_source = nullptr;
    QLineEdit* m_condition = nullptr;
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_columnWidth = nullptr;
    QDoubleSpinBox* m_columnGap = nullptr;
    QCheckBox* m_newPage = nullptr;
    QCheckBox* m_keepTogether = nullptr;
    QSpinBox* m_maxRows = nullptr;

    QComboBox* m_paper = nullptr;
    QDoubleSpinBox* m_pageWidth = nullptr;
    QDoubleSpinBox* m_pageHeight = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
};
