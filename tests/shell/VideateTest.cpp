/*
 * Checks the small helpers that the shell's screens share: cleaning and filling captions, finding
 * an item in a list, choosing colours and painting labels. Many run over tables of inputs and
 * expected results. The step caption, the item search and the indications also depend on
 * shell::stato(), which the fixture resets before each test, so a test sets just the fields it
 * needs. Colour numbers carry red in the low byte and blue in the high one; the label tests read
 * the painted result back from the palette as a QColor.
 */
#include "ShellFixture.h"
#include "shell/Videate.h"

#include <QComboBox>
#include <QLabel>

using namespace shell;

using Videate = ShellTest;

TEST_F(Videate, TolgoAmpersand_RemovesEveryAmpersand)
{
    // Qt shows a doubled ampersand as a literal one, but here both go, which leaves the two blanks
    // that stood around them.
    EXPECT_EQ(TolgoAmpersand(QStringLiteral("&Salva && &esci")), QStringLiteral("Salva  esci"));
    EXPECT_EQ(TolgoAmpersand(QString()), QString());
}

TEST_F(Videate, SostituiscoPasso_ShowsNextStepOfTotal)
{
    // PassoGuidato counts from 0 while the caption counts from 1, so 0 shows as step 1 and 4 as
    // step 5. Only the first xx is filled; a second one stays as it is.
    stato().PassoGuidato = 0;
    stato().NumeroPassi = 10;
    EXPECT_EQ(SostituiscoPasso(QStringLiteral("Step xx of yy (xx)")), QStringLiteral("Step 1 of 10 (xx)"));
    stato().PassoGuidato = 4;
    EXPECT_EQ(SostituiscoPasso(QStringLiteral("Passo xx/yy")), QStringLiteral("Passo 5/10"));
    EXPECT_EQ(SostituiscoPasso(QStringLiteral("no marker")), QStringLiteral("no marker"));
}

TEST_F(Videate, SostituiscoMarcatore_ReplacesFirstMarkerInAnyCaseByTheExtensionWithoutItsDot)
{
    struct Caso
    {
        // The extension goes in with its own case, whatever the case of the marker. Only its own
        // dot is dropped: in "*.fXX" the dot belongs to the text and stays, giving "*.FTK".
        const char *testo, *marcatore, *sorgente, *atteso;
    } casi[] = {
        {"Fxx", "Fxx", ".F93", "F93"},
        {"(Fxx file)", "Fxx", ".F93", "(F93 file)"},
        {"Reading file *.fXX ...", "Fxx", ".FTK", "Reading file *.FTK ..."},
        {"Axx then Axx", "Axx", ".AW7", "AW7 then Axx"},
        {"the Axx maps", "axx", ".A93", "the A93 maps"},
        {"nothing here", "Axx", ".A93", "nothing here"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(SostituiscoMarcatore(QString::fromLatin1(c.testo), QString::fromLatin1(c.marcatore),
                                       QString::fromLatin1(c.sorgente)),
                  QString::fromLatin1(c.atteso))
            << c.testo;
}

TEST_F(Videate, CercoValoreInLista_ComparesItemsAsNumbers)
{
    // The items test a decimal comma, a number followed by a unit, and a duplicate: "1.0" and "1"
    // are equal as numbers, so searching for 1 gives index 1, the first of them. No match gives
    // -1.
    const QStringList voci = {QStringLiteral("0,5"), QStringLiteral("1.0"), QStringLiteral("2 bar"), QStringLiteral("1")};
    EXPECT_EQ(CercoValoreInLista(1, voci), 1);
    EXPECT_EQ(CercoValoreInLista(0.5, voci), 0);
    EXPECT_EQ(CercoValoreInLista(2, voci), 2);
    EXPECT_EQ(CercoValoreInLista(3, voci), -1);
    QComboBox lista;
    lista.addItems(voci);
    EXPECT_EQ(CercoValoreInLista(2, lista), 2);
}

TEST_F(Videate, CercoItemData_MatchesHighNibbleUnlessGuidedForward)
{
    // 0x40 and 0x45 share the high nibble 4, so 0x4F finds both and the earlier item, index 1, is
    // taken.
    QComboBox lista;
    lista.addItem(QStringLiteral("a"), 0x10);
    lista.addItem(QStringLiteral("b"), 0x40);
    lista.addItem(QStringLiteral("c"), 0x45);
    EXPECT_EQ(CercoItemData(0x4F, lista), 1);
    EXPECT_EQ(CercoItemData(0x12, lista), 0);
    EXPECT_EQ(CercoItemData(0x20, lista), -1);
    // The guided procedure alone changes nothing. Only together with the forward direction does
    // the shared high nibble stop being enough, and 0x4F, which no item holds exactly, gives -1.
    stato().ProceduraGuidataAttiva = true;
    EXPECT_EQ(CercoItemData(0x4F, lista), 1);
    stato().DirezioneAvanti = true;
    EXPECT_EQ(CercoItemData(0x4F, lista), -1);
}

TEST_F(Videate, Colours_FollowTheirTables)
{
    EXPECT_EQ(ColoreSpia(1), platform::colour::Red);
    EXPECT_EQ(ColoreSpia(3), platform::colour::Green);
    EXPECT_EQ(ColoreSpia(0), platform::colour::Yellow);
    EXPECT_EQ(ColoreSpia(2), platform::colour::Yellow);

    struct Cella
    {
        // Values sit at the edges of the bands: red up to 21, yellow from 0x40 to 0x4F, green from
        // 192, and green text on black in between. It is a double so that 191.6 can show that a
        // value is not rounded up into the green band.
        double valore;
        std::uint32_t sfondo, testo;
    } celle[] = {
        {192, platform::colour::Green, platform::colour::Black}, {255, platform::colour::Green, platform::colour::Black},
        {21, platform::colour::Red, platform::colour::Black},  {0, platform::colour::Red, platform::colour::Black},
        {0x40, platform::colour::Yellow, platform::colour::Black}, {0x4F, platform::colour::Yellow, platform::colour::Black},
        {0x50, platform::colour::Black, platform::colour::Green}, {22, platform::colour::Black, platform::colour::Green},
        {191.6, platform::colour::Black, platform::colour::Green},
    };
    for (const Cella &c : celle) {
        EXPECT_EQ(ColoreCella(c.valore).sfondo, c.sfondo) << c.valore;
        EXPECT_EQ(ColoreCella(c.valore).testo, c.testo) << c.valore;
    }

    // Codes without a colour of their own give -1, which no 24-bit colour can equal.
    const std::pair<int, qint32> stati[] = {{2, 0xFFFF00}, {4, 0x00FF00}, {5, 0x0000FF}, {6, 0xFF00FF},
                                            {7, 0x00FFFF}, {0, -1},       {3, -1},       {8, -1}};
    for (const auto &[codice, colore] : stati)
        EXPECT_EQ(PrendoColoreStato(codice), colore) << codice;
}

TEST_F(Videate, ColoroCella_PaintsTheLabel)
{
    QLabel etichetta;
    ColoroCella(0x45, etichetta);
    EXPECT_EQ(etichetta.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(etichetta.palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // Without this flag Qt does not paint a label's own background, and the palette colour would
    // never be seen.
    EXPECT_TRUE(etichetta.autoFillBackground());
    ColoroSpia(1, etichetta);
    EXPECT_EQ(etichetta.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(ColoreQt(0xFF0000), QColor(0, 0, 255));
}

TEST_F(Videate, VisualizzoIndicazione_CaptionFromLanguageFileInBlue)
{
    programma.write(QStringLiteral("INGLESE.L93"),
                    "[INDICAZIONI]\r\nMOTORE.1=Running\r\nCOMMUTATORE.0=Petrol\r\nCHIAVE.1=On\r\nMARCIA.99=Any\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    QLabel etichetta;
    const struct
    {
        // The four functions share one signature, so a table can drive them. Each looks up its own
        // word and the number as one key, such as MOTORE.1.
        void (*funzione)(int, QLabel &);
        int n;
        const char *atteso;
    } casi[] = {
        {VisualizzoIndicazioneMotore, 1, "Running"},   {VisualizzoIndicazioneCommutatore, 0, "Petrol"},
        {VisualizzoIndicazioneChiave, 1, "On"},        {VisualizzoIndicazioneMarcia, 99, "Any"},
        {VisualizzoIndicazioneMotore, 7, "[INDICAZIONI] MOTORE.7"},   // a state the file does not name
    };
    for (const auto &c : casi) {
        c.funzione(c.n, etichetta);
        EXPECT_EQ(etichetta.text(), QString::fromLatin1(c.atteso));
        // Blue holds for the last row too, where the text is the fallback for a missing key.
        EXPECT_EQ(etichetta.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
}
