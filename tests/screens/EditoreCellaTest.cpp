// The in-place cell editor opened by the installer's mouse: the box over the cell opens with
// the cell's text selected, and the rest of the click or double click that opened it, landing
// on the box, leaves it selected, so that the first key typed replaces the cell's text.
#include "screens/EditoreCella.h"

#include "platform/forms/Forms.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace editorecellatest {

using screens::EditoreCella;

class EditoreDaMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<platform::Form>();
        form->resize(600, 400);
        griglia = new platform::Grid(form.get());
        griglia->setFixedRows(0);
        griglia->setFixedCols(0);
        griglia->setRows(4);
        griglia->setCols(4);
        griglia->setGeometry(10, 10, 400, 200);
        griglia->setTextMatrix(1, 2, QStringLiteral("-40"));
        box = new platform::TextBox(form.get());
        riposo = new platform::CommandButton(form.get());
        riposo->setGeometry(10, 300, 100, 30);
        EditoreCella::Regole regole;
        regole.meno = screens::SegnoMeno::CasellaVuota;
        regole.Modifico = [this] { applicato = box->Text(); };
        editore = std::make_unique<EditoreCella>(*griglia, *box, *riposo, regole);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        riposo->setFocus();
    }
    void TearDown() override
    {
        editore.reset();
        form.reset();
    }
    QPoint Centro(int riga, int colonna) const
    {
        return griglia->visualRect(griglia->model()->index(riga, colonna)).center();
    }

    std::unique_ptr<platform::Form> form;
    platform::Grid *griglia = nullptr;
    platform::TextBox *box = nullptr;
    platform::CommandButton *riposo = nullptr;
    std::unique_ptr<EditoreCella> editore;
    QString applicato;
};

TEST_F(EditoreDaMouse, ClickOrDoubleClick_TheFirstKeyReplacesTheCellsText)
{
    for (bool doppio : {false, true}) {
        SCOPED_TRACE(doppio ? "double click" : "click");
        riposo->setFocus();
        QApplication::processEvents();
        const QPoint punto = Centro(1, 2);
        QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, punto);
        QApplication::processEvents();
        ASSERT_TRUE(editore->Aperto());
        ASSERT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText().trimmed(), QStringLiteral("-40"));
        if (doppio) {
            // The window system gives the second click to the box now over the cell.
            const QPoint sulBox = box->mapFromGlobal(griglia->viewport()->mapToGlobal(punto));
            QTest::mouseDClick(box, Qt::LeftButton, {}, sulBox);
        }
        QTest::keyClicks(box, QStringLiteral("10"));
        EXPECT_EQ(box->Text(), QStringLiteral("10"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(applicato, QStringLiteral("10"));
        griglia->setTextMatrix(1, 2, QStringLiteral("-40"));
    }
}

} // namespace editorecellatest
