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

namespace editorecellatest {

// The one rule of a typed value, its verdict alone: each end taken, one past each refused with
// the range; a minus sign on a field that takes none refused (typed in the text, or left out of
// it by the keys and then told with it); too many decimals and a key left out refused with the
// form; an empty text refused only where a number is needed.
TEST(RegolaValoreTest, EachTextTakenOrRefusedWithItsReason)
{
    using screens::MotivoRifiuto;
    using screens::SegnoMeno;
    const EditoreCella::LimitiCella interi{2, 1000, QStringLiteral("#0")};
    const EditoreCella::LimitiCella decimi{-5, 5, QStringLiteral("#0.0")};
    struct Caso
    {
        const char *testo;
        EditoreCella::LimitiCella limiti;
        SegnoMeno meno;
        bool scartato, menoScartato, vuotoRifiutato;
        std::optional<MotivoRifiuto> motivo;
        const char *detto;   // the text the refusal names
    };
    const Caso casi[] = {
        {"2", interi, SegnoMeno::Mai, false, false, false, std::nullopt, ""},
        {"1000", interi, SegnoMeno::Mai, false, false, false, std::nullopt, ""},
        {" 500 ", interi, SegnoMeno::Mai, false, false, false, std::nullopt, ""},
        {"1", interi, SegnoMeno::Mai, false, false, false, MotivoRifiuto::FuoriLimiti, "1"},
        {"1001", interi, SegnoMeno::Mai, false, false, false, MotivoRifiuto::FuoriLimiti, "1001"},
        {"-5", interi, SegnoMeno::Mai, false, false, false, MotivoRifiuto::SenzaMeno, "-5"},
        {"5", interi, SegnoMeno::Mai, true, true, false, MotivoRifiuto::SenzaMeno, "-5"},
        {"4.5", interi, SegnoMeno::Mai, false, false, false, MotivoRifiuto::Forma, "4.5"},
        {"45", interi, SegnoMeno::Mai, true, false, false, MotivoRifiuto::Forma, "45"},
        {"", interi, SegnoMeno::Mai, false, false, false, std::nullopt, ""},
        {"", interi, SegnoMeno::Mai, false, false, true, MotivoRifiuto::Vuoto, ""},
        {"-5", decimi, SegnoMeno::UnoSolo, false, false, false, std::nullopt, ""},
        {"5,0", decimi, SegnoMeno::UnoSolo, false, false, false, std::nullopt, ""},
        {"-5.1", decimi, SegnoMeno::UnoSolo, false, false, false, MotivoRifiuto::FuoriLimiti, "-5.1"},
        {"1.25", decimi, SegnoMeno::UnoSolo, false, false, false, MotivoRifiuto::Forma, "1.25"},
        {"1,25", decimi, SegnoMeno::UnoSolo, false, false, false, MotivoRifiuto::Forma, "1,25"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        screens::RegolaValore regola{c.limiti, c.meno, c.scartato, c.menoScartato, c.vuotoRifiutato};
        const std::optional<screens::RifiutoValore> r = screens::VerificoValore(QString::fromLatin1(c.testo), regola);
        ASSERT_EQ(r.has_value(), c.motivo.has_value());
        if (!r)
            continue;
        EXPECT_EQ(r->motivo, *c.motivo);
        EXPECT_EQ(r->testo, QString::fromLatin1(c.detto));
    }
}

} // namespace editorecellatest
