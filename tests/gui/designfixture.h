#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "design/layer.h"
#include "editor/commandids.h"
#include "editor/designcanvas.h"
#include "guifixture.h"
#include "penfile/linestyle.h"
#include "penfile/pendocument.h"

// Every gesture the document closes, by its label, and the line styles whose contents changed.
class GestureLog : public IDocumentListener {
public:
    explicit GestureLog(CPenDocument& doc) : m_doc(doc) { m_doc.AddListener(this); }
    ~GestureLog() override { m_doc.RemoveListener(this); }
    void OnDocumentChanged(const CDocumentChange& change) override
    {
        if (change.kind == DocumentChangeKind::GestureCommitted)
            labels.push_back(change.label);
        if (change.kind == DocumentChangeKind::Contents)
            contents.push_back(change.index);
    }
    std::vector<std::string> labels;
    std::vector<int> contents;

private:
    CPenDocument& m_doc;
};

// A design window on line style 0 of a new document, opened through the pen list's Modify.
class DesignTest : public GuiTest {
protected:
    void OpenDesign(const std::vector<CLinePass>& passes)
    {
        ASSERT_TRUE(Run(Cmd::ID_FILE_NEW));
        CLineStyle* style = PenList()->GetDocument()->LineStyleAt(0);
        style->clear();
        for (const CLinePass& pass : passes)
            style->AddPass(pass);
        List()->SetCurSel(0);
        ASSERT_TRUE(Run(Cmd::ID_EDIT_MODIFY));
        ASSERT_NE(Design(), nullptr);
        Frame()->ActiveFrame()->resize(700, 500);
        QApplication::processEvents();
    }

    CVurErDoc* Doc() const { return static_cast<CVurErDoc*>(Design()->GetDocument()); }
    CDesignView* Design() const { return qobject_cast<CDesignView*>(Frame()->ActiveView()); }
    CDesignCanvas* Canvas() const { return Design()->Canvas(); }
    CLayer* Layer(int index = 0) const { return Canvas()->GetLayer(index); }
    CLineStyle* Style() const { return Design()->GetLineStyle(); }
    const CLinePass& Pass(int index = 0) const { return *Style()->at(static_cast<std::size_t>(index)); }

    // What the canvas shows on screen, in widget pixels.
    QImage Screen() const { return Canvas()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // One item as the canvas paints it, in layer pixels.
    QImage ItemImage(int index) const
    {
        const QRect rect(0, 0, Layer(index)->GetWidth() + 8, Canvas()->GetItemHeight(index));
        QImage image(rect.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        Canvas()->PaintItem(painter, index, rect);
        return image;
    }
};

inline bool IsBlack(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }
