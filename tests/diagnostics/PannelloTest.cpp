// The calibration panel of the diagnostics screen end to end against the simulated ECU: the
// code list, ticking a code, the bulk actions, OK with its question and checks, the save into
// the working image and leaving with the save screen.
#include "SchermoDiagnostica.h"

#include "diagnostics/BoxDiagnosi.h"
#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "diagnostics/TaratureDiagnosi.h"
#include "EcuSimulata.h"
#include "Memoria.h"

#include <QImage>
#include <QTest>
#include "ecu/live/TestiLive.h"
#include "platform/forms/Pointer.h"
#include "screens/GuidaUtente.h"
#include "screens/shell/OpzioniMenu.h"
#include <QListWidgetItem>

#include <algorithm>
#include <map>
#include <set>

namespace pannellotest {

using namespace diagnostics;

namespace {

class PannelloDiagnostica : public provadiagnostica::SchermoDiagnostica
{
protected:
    void SetUp() override
    {
        SchermoDiagnostica::SetUp();
        // The feature set-up of the identification does not mark the ECU yet.
        kline::stato().CentralinaModificabile = true;
        RegistroMenuESalvataggio();
    }

    void AproPannello()
    {
        Apro();
        ASSERT_TRUE(schermo->Calibrazione.Enabled());
        schermo->Calibrazione.Click();
        ASSERT_TRUE(schermo->BoxCal.Visible());
    }
    // The row of code k; -1 when not listed.
    int Riga(int k) const
    {
        for (int r = 0; r < schermo->CalibraErrori.ListCount(); ++r)
            if (schermo->CalibraErrori.List(r).startsWith(stato().TabellaDiagnosi[std::size_t(k)].Codice))
                return r;
        return -1;
    }
    // The installer's click on the check of row r.
    void Clicco(int r)
    {
        QListWidgetItem *item = schermo->CalibraErrori.item(r);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QByteArray Immagine() const
    {
        QFile f(ambiente->cartella.file(QStringLiteral("ORBMAPPA.TMP")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static std::set<int> Cambiati(const QByteArray &prima, const QByteArray &dopo)
    {
        std::set<int> r;
        for (int n = 1; n <= int(dopo.size() / 8); ++n)
            if (prima.mid(8 * (n - 1), 8) != dopo.mid(8 * (n - 1), 8))
                r.insert(n);
        return r;
    }
    static QByteArray Record(const QByteArray &file, int n) { return file.mid(8 * (n - 1), 6); }
    void Foto(const char *nome)
    {
        const QByteArray cartella = qgetenv("FOTO_DIAGNOSTICA");
        if (!cartella.isEmpty())
            schermo->grab().save(QString::fromLocal8Bit(cartella) + u'/' + QLatin1String(nome));
    }
};

constexpr int P1105 = IndiceCodice("P1105");
constexpr int P1606 = IndiceCodice("P1606");
constexpr int U1601 = IndiceCodice("U1601");

} // namespace

// The panel closed, the keys go back to Calibrazione when it can be pressed again, else to
// Esci: never to a greyed button.
TEST_F(PannelloDiagnostica, PanelClosed_TheFocusGoesToAnEnabledButton)
{
    const struct
    {
        const char *nome;
        bool modificabile;
    } casi[] = {
        {"CalibrationAvailable", true},
        {"CalibrationGreyed", false},
    };
    Apro();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(schermo->Calibrazione.Enabled());
        schermo->Calibrazione.Click();
        ASSERT_TRUE(schermo->BoxCal.Visible());
        // The ECU found not modifiable while the panel was open.
        kline::stato().CentralinaModificabile = c.modificabile;
        schermo->TastoOK1.Click();
        ASSERT_FALSE(schermo->BoxCal.Visible());
        EXPECT_EQ(schermo->Calibrazione.Enabled(), c.modificabile);
        QWidget *fuoco = schermo->window()->focusWidget();
        ASSERT_NE(fuoco, nullptr);
        EXPECT_TRUE(fuoco->isEnabled()) << fuoco->metaObject()->className();
        EXPECT_EQ(fuoco, c.modificabile ? static_cast<QWidget *>(&schermo->Calibrazione) : &schermo->Esci);
        ASSERT_TRUE(Avanzo([&] { return Inattivo(); }));
    }
}

TEST_F(PannelloDiagnostica, TickACodeOKYes_ItsRecordsInTheImage_TheRestByteIdentical_ReopenedTicked_LeavingOpensTheSave)
{
    AproPannello();
    Foto("pannello-69.png");
    EXPECT_EQ(schermo->BoxCal.Caption(), D93("BOXCAL.CAPTION"));
    EXPECT_EQ(schermo->LabCal(0).Caption(), D93("LABCAL.0"));
    EXPECT_EQ(schermo->AbilitoDisabilito(1).Caption(), D93("ABILITODISABILITO.1"));
    int previsti = 0;
    for (const CodiceDiagnosi &c : stato().TabellaDiagnosi)
        previsti += c.PrevistoImpianto ? 1 : 0;
    ASSERT_GT(previsti, 10);
    EXPECT_EQ(schermo->CalibraErrori.ListCount(), previsti);
    EXPECT_EQ(schermo->CalibraErrori.List(0), QStringLiteral("P1105 - Manifold pressure sensor"));
    EXPECT_EQ(schermo->CalibraErrori.ListIndex(), 0);
    EXPECT_EQ(schermo->CodiceSelezionato(), P1105);
    for (QWidget *w : std::initializer_list<QWidget *>{&schermo->Cancella, &schermo->Rileggi, &schermo->MemErrori,
                                                       &schermo->Calibrazione, &schermo->Esci, &schermo->MappaErrori})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(schermo->CalibraErrori.Enabled());
    // The layout keeps the screen's buttons off while the panel is open.
    schermo->resize(1000, 700);
    EXPECT_FALSE(schermo->Esci.Enabled());

    const int r = Riga(P1105);
    ASSERT_GE(r, 0);
    ASSERT_FALSE(schermo->CalibraErrori.Checked(r)) << "the image holds every code off";
    ASSERT_TRUE(stato().TabellaDiagnosi[P1105].Modificabile);
    Clicco(r);
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 1);
    const QByteArray prima = Immagine();
    const int letture = Richieste(0x18);
    domande.clear();
    schermo->TastoOK1.Click();
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0], shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_55")));
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.4"));
    EXPECT_TRUE(schermo->CalibrazioneCambiata);
    EXPECT_TRUE(shell::stato().DiagnosiModificata);
    EXPECT_TRUE(schermo->Cancella.Enabled()) << "as it was when the panel opened";
    EXPECT_TRUE(schermo->Esci.Enabled());
    ASSERT_TRUE(Avanzo([&] { return Inattivo() && Richieste(0x18) == letture + 1; })) << "read again";

    // Only the code's own records changed, its enable bit set.
    const QByteArray dopo = Immagine();
    std::set<int> propri{RecordAbilitazione(P1105)};
    for (int c = 0; c < NumeroCaratteristiche; ++c)
        propri.insert(RecordCaratteristica(c, P1105));
    for (Opzione o : Opzioni)
        propri.insert(RecordOpzione(o, P1105));
    const std::set<int> cambiati = Cambiati(prima, dopo);
    EXPECT_TRUE(std::includes(propri.begin(), propri.end(), cambiati.begin(), cambiati.end()));
    EXPECT_EQ(Record(dopo, RecordAbilitazione(P1105)), "000001");
    EXPECT_EQ(dopo.size(), prima.size());

    // Leaving opens the save screen with the menu code 2.
    schermo->Esci.Click();
    ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
    platform::Form *salva = shell::VideataInFronte();
    EXPECT_EQ(static_cast<QLabel *>(platform::findControl(salva, QStringLiteral("LabMenu")))->text(), QStringLiteral("2"));
    shell::ChiudoVideata(*salva, false);

    // Opened again, the code is ticked, loaded from the file with the defaults it was given.
    const CodiceDiagnosi salvato = stato().TabellaDiagnosi[P1105];
    AproPannello();
    EXPECT_TRUE(schermo->CalibraErrori.Checked(Riga(P1105)));
    for (int c = 0; c < NumeroCaratteristiche; ++c)
        EXPECT_EQ(stato().TabellaDiagnosi[P1105].Caratteristiche[c].TestoLetto, salvato.Caratteristiche[c].Testo) << c;
}

TEST_F(PannelloDiagnostica, OK_NoChangeSavesWithoutAsking_CancelStays_NoRestores_AFailedCheckWritesNothing)
{
    AproPannello();
    // No change: saved without asking, no message, the image's words as read; the diagnosis
    // counts as changed, so leaving the group for the programming or utilities group offers
    // the save, as the user guide says; the screen's own Exit opens nothing.
    const QByteArray letta = Immagine();
    schermo->TastoOK1.Click();
    EXPECT_TRUE(domande.isEmpty());
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_FALSE(schermo->CalibrazioneCambiata);
    EXPECT_TRUE(shell::stato().DiagnosiModificata);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
    EXPECT_EQ(Immagine(), letta);
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "OK without changes closes it without asking, but it is a save all the same: the calibration goes into the "
        "working image as it stands (a word the panel did not change stays as read) and the diagnosis settings count as "
        "changed, so leaving the Diagnostics group for the Programming or Utilities group, Ctrl+F5 or quitting then "
        "opens the save screen, as after any save of the calibration (the fault memory's own Exit opens it only after a save with "
        "changes).")));
    {
        screens::Contesto c = screens::ContestoAttuale();
        c.gruppoPrecedente = shell::Gruppo::Diagnostica;
        for (const int gruppo : {shell::Gruppo::Programmazione, shell::Gruppo::Utilita})
            EXPECT_EQ(screens::DecidoGruppo(gruppo, c).tipo, screens::Azione::Tipo::SalvaORB) << gruppo;
        EXPECT_EQ(screens::DecidoUscita(c).tipo, screens::Azione::Tipo::SalvaORB);
        EXPECT_EQ(screens::DecidoCambioModo(c).tipo, screens::Azione::Tipo::SalvaORB);
    }
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));

    // Cancel: the panel stays with the edits.
    schermo->Calibrazione.Click();
    const QByteArray prima = Immagine();
    const int r = Riga(P1105);
    Clicco(r);
    risposta = shell::Risposta::Annulla;
    schermo->TastoOK1.Click();
    EXPECT_EQ(domande.size(), 1);
    EXPECT_TRUE(schermo->BoxCal.Visible());
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 1);

    // Yes with a value out of its limits: the message, the panel open, nothing written.
    CaratteristicaDiagnosi &n1 = stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1];
    ASSERT_TRUE(n1.Usato && n1.Minimo != n1.Massimo);
    const QString n1Testo = n1.Testo;
    n1.Testo = TestoMostrato(n1.Massimo + 1);
    risposta = shell::Risposta::Si;
    schermo->TastoOK1.Click();
    EXPECT_EQ(schermo->Segnalazione.Caption(), D93("SEGNALAZIONE1.0") + QStringLiteral(" (P1105)"))
        << "the refusal names the code that holds the value";
    EXPECT_TRUE(schermo->BoxCal.Visible());
    EXPECT_EQ(Immagine(), prima);

    // No: the code back as read, nothing written, no message.
    n1.Testo = n1Testo;
    risposta = shell::Risposta::No;
    schermo->TastoOK1.Click();
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_FALSE(schermo->CalibrazioneCambiata);
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 0);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
    EXPECT_EQ(Immagine(), prima);
}

// Esc leaves what is in front, keeping nothing that was not confirmed: a box of the panel as
// its Cancel does, then the panel with the calibration in memory as it found it (a save of
// this opening kept, the edits since dropped, the image untouched), then the screen.
TEST_F(PannelloDiagnostica, Esc_LeavesTheBoxThenThePanelKeepingNothingUnconfirmed_ThenTheScreen)
{
    shell::edizione().EdizioneKPW = true;
    AproPannello();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    const auto esc = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };

    // A code switched on and saved with OK: that stays.
    Clicco(Riga(P1105));
    schermo->TastoOK1.Click();
    ASSERT_FALSE(schermo->BoxCal.Visible());
    ASSERT_TRUE(schermo->CalibrazioneCambiata);
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
    const QByteArray salvata = Immagine();

    // Reopened: P1105's box opened, a value typed, Esc: the box closes and takes nothing.
    schermo->Calibrazione.Click();
    ASSERT_TRUE(schermo->BoxCal.Visible());
    schermo->CalibraErrori.setListIndex(Riga(P1105));
    schermo->Avanzate.Click();
    ASSERT_TRUE(schermo->BoxDati.Visible());
    const QString n1 = stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1].Testo;
    schermo->DatiDia(0).setText(QStringLiteral("7"));
    esc();
    EXPECT_FALSE(schermo->BoxDati.Visible());
    EXPECT_TRUE(schermo->BoxCal.Visible()) << "the panel stays";
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1].Testo, n1);
    EXPECT_TRUE(schermo->TastoOK1.Visible());

    // The parameters' box the same way.
    schermo->PAggiuntivi.Click();
    ASSERT_TRUE(schermo->BoxAggiuntivi.Visible());
    esc();
    EXPECT_FALSE(schermo->BoxAggiuntivi.Visible());
    EXPECT_TRUE(schermo->BoxCal.Visible());

    // Edits in the panel (P1105 off, then every code at its default), then Esc: the panel
    // closes, no question, the calibration in memory as the panel found it, the image as saved.
    const CalibrazioneInMemoria trovata = FotoCalibrazione();
    Clicco(Riga(P1105));
    ASSERT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 0);
    schermo->AbilitoDisabilito(0).Click();
    ASSERT_FALSE(FotoCalibrazione() == trovata);
    domande.clear();
    esc();
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_TRUE(domande.isEmpty());
    EXPECT_TRUE(FotoCalibrazione() == trovata);
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 1);
    EXPECT_EQ(Immagine(), salvata);
    EXPECT_TRUE(schermo->CalibrazioneCambiata) << "the save of this opening still goes to the ECU";
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.4"));
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_TRUE(schermo->Calibrazione.Enabled());
    EXPECT_EQ(shell::stato().VideataAttiva, screens::CodiceDiagnostica);

    // Opened again, the list shows what stayed.
    schermo->Calibrazione.Click();
    EXPECT_TRUE(schermo->CalibraErrori.Checked(Riga(P1105)));
    esc();
    ASSERT_FALSE(schermo->BoxCal.Visible());

    // Esc again: the screen is left, for the save screen of the saved calibration.
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
    esc();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(schermo.isNull());
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
}

// A refused OK saves nothing: Esc after it leaves the panel claiming no save, and the screen
// is left for the menu with the ECU not marked changed.
TEST_F(PannelloDiagnostica, RefusedOKThenEsc_NothingSavedNothingClaimed_TheScreenLeftForTheMenu)
{
    AproPannello();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    const auto esc = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    const QByteArray letta = Immagine();
    const bool diagnosiModificata = shell::stato().DiagnosiModificata;

    Clicco(Riga(P1105));
    CaratteristicaDiagnosi &n1 = stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1];
    ASSERT_TRUE(n1.Usato && n1.Minimo != n1.Massimo);
    n1.Testo = TestoMostrato(n1.Massimo + 1);
    risposta = shell::Risposta::Si;
    schermo->TastoOK1.Click();
    ASSERT_TRUE(schermo->BoxCal.Visible());
    EXPECT_EQ(schermo->Segnalazione.Caption(), D93("SEGNALAZIONE1.0") + QStringLiteral(" (P1105)"));
    EXPECT_FALSE(schermo->CalibrazioneCambiata);

    domande.clear();
    esc();
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_TRUE(domande.isEmpty());
    EXPECT_FALSE(schermo->CalibrazioneCambiata);
    EXPECT_NE(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.4"));
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
    EXPECT_EQ(Immagine(), letta);
    EXPECT_EQ(shell::stato().DiagnosiModificata, diagnosiModificata);
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 0) << "the panel's edits dropped";

    // Esc again: the menu, not the save screen.
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
    esc();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(schermo.isNull());
    EXPECT_NE(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
}

TEST_F(PannelloDiagnostica, ItemChecks_VersionTooLowPutBackWithTheVersion_NotModifiablePutBack_BulkActions)
{
    AproPannello();
    ASSERT_EQ(schermo->VersioneSoftware(), 24);
    // P1606 needs software 25.
    const int r1606 = Riga(P1606);
    ASSERT_GE(r1606, 0);
    Clicco(r1606);
    EXPECT_FALSE(schermo->CalibraErrori.Checked(r1606));
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0], TestoVersioneMinima(D93("SEGNALAZIONE1.5"), 25));
    EXPECT_TRUE(domande[0].contains(QStringLiteral("025"))) << domande[0].toStdString();

    // U1601 is not modifiable: it stays off.
    const int rU = Riga(U1601);
    ASSERT_GE(rU, 0);
    ASSERT_FALSE(stato().TabellaDiagnosi[U1601].Modificabile);
    Clicco(rU);
    EXPECT_FALSE(schermo->CalibraErrori.Checked(rU));
    EXPECT_EQ(stato().TabellaDiagnosi[U1601].Abilitato, 0);
    EXPECT_EQ(domande.size(), 1);

    // Defaults: each listed code's default state, the row following it; then all off.
    schermo->CalibraErrori.setListIndex(3);
    schermo->AbilitoDisabilito(0).Click();
    int accesi = 0;
    for (int r = 0; r < schermo->CalibraErrori.ListCount(); ++r) {
        const int k = PuntatoreDiagnosi(schermo->CalibraErrori.List(r).left(5));
        const CodiceDiagnosi &c = stato().TabellaDiagnosi[std::size_t(k)];
        EXPECT_EQ(schermo->CalibraErrori.Checked(r), c.Abilitato == 1) << r;
        EXPECT_EQ(c.Abilitato, c.AbilitatoDefault && CodiceSupportato(c, 24, shell::edizione()) ? 1 : 0) << r;
        accesi += c.Abilitato;
    }
    EXPECT_GT(accesi, 0);
    EXPECT_EQ(schermo->CalibraErrori.ListIndex(), 3);
    EXPECT_TRUE(schermo->CalibraErrori.Enabled());
    schermo->AbilitoDisabilito(1).Click();
    for (int r = 0; r < schermo->CalibraErrori.ListCount(); ++r)
        EXPECT_FALSE(schermo->CalibraErrori.Checked(r)) << r;
    for (const CodiceDiagnosi &c : stato().TabellaDiagnosi)
        EXPECT_EQ(c.Abilitato, 0);
}

TEST_F(PannelloDiagnostica, SoftwareBelowTheCalibrationsMinimum_OnlyAllOffEnabled)
{
    Apro();
    stato().VersioneMinDiagnosi = 30;
    schermo->Calibrazione.Click();
    for (QWidget *w : std::initializer_list<QWidget *>{&schermo->CalibraErrori, &schermo->AbilitoDisabilito(0),
                                                       &schermo->Avanzate, &schermo->PAggiuntivi})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(schermo->AbilitoDisabilito(1).Enabled());
    // A box open over the panel holds it, and gives it back as the version allows.
    schermo->BloccoPannello(true);
    EXPECT_FALSE(schermo->AbilitoDisabilito(1).Enabled());
    EXPECT_FALSE(schermo->TastoOK1.Visible());
    schermo->BloccoPannello(false);
    EXPECT_TRUE(schermo->AbilitoDisabilito(1).Enabled());
    EXPECT_FALSE(schermo->CalibraErrori.Enabled());
    EXPECT_TRUE(schermo->TastoOK1.Visible());
}

namespace {

// The installer typing into a field with the keyboard.
void Scrivo(platform::TextBox &campo, const QString &testo)
{
    campo.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(&campo, Qt::Key_Space);
    QTest::keyClicks(&campo, testo);
}

} // namespace

TEST_F(PannelloDiagnostica, CodeBox_KPW_KeysChecksAndOK_ReachTheImageThroughThePanelsSave)
{
    shell::edizione().EdizioneKPW = true;
    AproPannello();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    const int r = Riga(P1105);
    Clicco(r);
    // A cylinder code: its detection time from parameter 22, under LABDATI.12.
    const int cilindro = Riga(IndiceCodice("P1269"));
    ASSERT_GE(cilindro, 0);
    schermo->CalibraErrori.setListIndex(cilindro);
    schermo->Avanzate.Click();
    ASSERT_TRUE(schermo->BoxDati.Visible());
    Foto("box-dati-cilindro-70.png");
    EXPECT_TRUE(schermo->LabDati(12).Visible());
    EXPECT_FALSE(schermo->LabDati(10).Visible());
    EXPECT_EQ(schermo->TempoRicErrore.Caption(),
              ecu::FormattoNumero(*TempoRicercaErrore(IndiceCodice("P1269"),
                                                      stato().TabellaDiagnosi[IndiceCodice("P1269")].Caratteristiche[0].Testo),
                                  QStringLiteral("#0.000")));
    schermo->TastoAnnulla.Click();
    // Nothing selected: nothing opens.
    schermo->CalibraErrori.setListIndex(-1);
    schermo->Avanzate.Click();
    EXPECT_FALSE(schermo->BoxDati.Visible());

    schermo->CalibraErrori.setListIndex(r);
    schermo->Avanzate.Click();
    ASSERT_TRUE(schermo->BoxDati.Visible());
    Foto("box-dati-70.png");
    EXPECT_EQ(schermo->BoxDati.Caption(), schermo->CalibraErrori.List(r));
    EXPECT_FALSE(schermo->CalibraErrori.Enabled());
    EXPECT_FALSE(schermo->TastoOK1.Visible());
    EXPECT_TRUE(schermo->TastoAnnulla.Visible());
    EXPECT_LT(schermo->TastoOK.Left(), schermo->TastoAnnulla.Left());
    EXPECT_EQ(schermo->LabDati(0).Caption(), D93("LABDATI.0"));
    const CaratteristicaDiagnosi n1 = stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1];
    ASSERT_TRUE(n1.Usato && n1.Minimo != n1.Massimo);
    platform::TextBox &campo = schermo->DatiDia(0);
    EXPECT_EQ(campo.Text(), n1.Testo.trimmed()) << "trimmed: the box gave it the keyboard";
    EXPECT_EQ(campo.toolTip(), ecu::FormattoNumero(n1.Minimo, QStringLiteral("#0")) + QStringLiteral(" - ")
                                   + ecu::FormattoNumero(n1.Massimo, QStringLiteral("#0")));

    // Letters and a minus sign (limits not negative) are swallowed; space cleared the field.
    Scrivo(campo, QStringLiteral("a-x") + ecu::FormattoNumero(n1.Massimo + 1, QStringLiteral("#0")));
    EXPECT_EQ(campo.Text(), ecu::FormattoNumero(n1.Massimo + 1, QStringLiteral("#0")));
    const int bip = platform::beepCount();
    domande.clear();
    schermo->TastoOK.Click();
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_TRUE(schermo->BoxDati.Visible());
    EXPECT_EQ(campo.BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1].Testo, n1.Testo);
    // Told: the fault code and the field, the value and its range.
    const QString campoN1 = QStringLiteral("P1105, ") + D93("LABDATI.0");
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0], shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CAMPO"))
                              .arg(campoN1, ecu::FormattoNumero(n1.Massimo + 1, QStringLiteral("#0")),
                                   ecu::FormattoNumero(n1.Minimo, QStringLiteral("#0")),
                                   ecu::FormattoNumero(n1.Massimo, QStringLiteral("#0"))));

    // A value in range, left with Enter: rewritten right-aligned, white again; OK takes it.
    const QString valore = ecu::FormattoNumero(n1.Massimo, QStringLiteral("#0"));
    Scrivo(campo, valore);
    QTest::keyClick(&campo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(campo.Text(), TestoMostrato(n1.Massimo));
    EXPECT_EQ(campo.BackColor(), platform::Rgb(255, 255, 255));
    schermo->TastoOK.Click();
    EXPECT_FALSE(schermo->BoxDati.Visible());
    EXPECT_TRUE(schermo->CalibraErrori.Enabled());
    EXPECT_TRUE(schermo->TastoOK1.Visible());
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1].Testo, TestoMostrato(n1.Massimo));

    // Cancel takes nothing.
    schermo->Avanzate.Click();
    Scrivo(schermo->DatiDia(0), QStringLiteral("1"));
    schermo->TastoAnnulla.Click();
    EXPECT_FALSE(schermo->BoxDati.Visible());
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1].Testo, TestoMostrato(n1.Massimo));

    // The panel's save writes it at the code's N1 record.
    const QByteArray prima = Immagine();
    schermo->TastoOK1.Click();
    ASSERT_FALSE(schermo->BoxCal.Visible());
    const QByteArray dopo = Immagine();
    EXPECT_NE(Record(dopo, RecordCaratteristica(Caratteristica::N1, P1105)),
              Record(prima, RecordCaratteristica(Caratteristica::N1, P1105)));
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
    AproPannello();
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Caratteristiche[Caratteristica::N1].TestoLetto, TestoMostrato(n1.Massimo));
}

TEST_F(PannelloDiagnostica, Boxes_OutsideKPW_ReadOnly_OKCentredOnlyCloses)
{
    shell::edizione().EdizioneKPW = false;
    AproPannello();
    schermo->CalibraErrori.setListIndex(0);
    const CodiceDiagnosi prima = stato().TabellaDiagnosi[std::size_t(schermo->CodiceSelezionato())];
    schermo->Avanzate.Click();
    ASSERT_TRUE(schermo->BoxDati.Visible());
    for (int i = 0; i < NumeroCampiBox; ++i)
        EXPECT_FALSE(schermo->DatiDia(i).isEnabled()) << i;
    EXPECT_FALSE(schermo->AttivaBuzzer.isEnabled());
    EXPECT_FALSE(schermo->TastoAnnulla.Visible());
    EXPECT_NEAR(schermo->TastoOK.Left() + schermo->TastoOK.Width() / 2, schermo->PicDis.Width() / 2, 30);
    schermo->DatiDia(0).setText(QStringLiteral("1"));
    schermo->TastoOK.Click();
    EXPECT_FALSE(schermo->BoxDati.Visible());
    EXPECT_EQ(stato().TabellaDiagnosi[std::size_t(schermo->CodiceSelezionato())].Caratteristiche[0].Testo,
              prima.Caratteristiche[0].Testo);

    schermo->PAggiuntivi.Click();
    ASSERT_TRUE(schermo->BoxAggiuntivi.Visible());
    EXPECT_FALSE(schermo->TastoAnnullaA.Visible());
    for (int n : AggiuntiviElencati())
        EXPECT_FALSE(schermo->DatoAgg(n).isEnabled()) << n;
    schermo->TastoOKA.Click();
    EXPECT_FALSE(schermo->BoxAggiuntivi.Visible());
    EXPECT_TRUE(schermo->TastoOK1.Visible());
}

TEST_F(PannelloDiagnostica, ParametersBox_ListsTheFreeParameters_ChecksAndTakesAtOK)
{
    shell::edizione().EdizioneKPW = true;
    AproPannello();
    schermo->PAggiuntivi.Click();
    ASSERT_TRUE(schermo->BoxAggiuntivi.Visible());
    Foto("box-aggiuntivi-70.png");
    EXPECT_EQ(schermo->BoxAggiuntivi.Caption(), D93("BOXAGGIUNTIVI.CAPTION"));
    const std::vector<int> elencati = AggiuntiviElencati();
    ASSERT_FALSE(elencati.empty());
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        const bool elencato = std::find(elencati.begin(), elencati.end(), n) != elencati.end();
        EXPECT_EQ(schermo->DatoAgg(n).Visible(), elencato) << n;
    }
    const int n = elencati.front();
    ParametroAggiuntivo &a = stato().ParametriAggiuntivi[std::size_t(n)];
    const double valore = a.Valore;
    // Out of the limits: beep, red, box open, value kept.
    schermo->DatoAgg(n).setText(ecu::FormattoNumero(a.Massimo[0] + 1, QStringLiteral("#0")));
    const int bip = platform::beepCount();
    domande.clear();
    schermo->TastoOKA.Click();
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_EQ(schermo->DatoAgg(n).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_TRUE(schermo->BoxAggiuntivi.Visible());
    EXPECT_EQ(a.Valore, valore);
    const QString minimo = ecu::FormattoNumero(a.Minimo[0], QStringLiteral("#0"));
    const QString massimo = ecu::FormattoNumero(a.Massimo[0], QStringLiteral("#0"));
    EXPECT_EQ(domande, QStringList{shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CAMPO"))
                                       .arg(schermo->LabAggiuntivi(n).Caption(),
                                            ecu::FormattoNumero(a.Massimo[0] + 1, QStringLiteral("#0")), minimo, massimo)});
    // Emptied: beep, not red; a number asked for.
    schermo->DatoAgg(n).setBackColor(platform::Rgb(255, 255, 255));
    schermo->DatoAgg(n).setText(QString());
    domande.clear();
    schermo->TastoOKA.Click();
    EXPECT_EQ(platform::beepCount(), bip + 2);
    EXPECT_EQ(schermo->DatoAgg(n).BackColor(), platform::Rgb(255, 255, 255));
    EXPECT_EQ(domande, QStringList{shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_VUOTO"))
                                       .arg(schermo->LabAggiuntivi(n).Caption(), minimo, massimo)});
    // In range: taken, closed.
    schermo->DatoAgg(n).setText(ecu::FormattoNumero(a.Minimo[0], QStringLiteral("#0")));
    schermo->TastoOKA.Click();
    EXPECT_FALSE(schermo->BoxAggiuntivi.Visible());
    EXPECT_EQ(a.Valore, a.Minimo[0]);

    // All 34 listed: four columns of 11, 11, 11 and 1 rows, each name as wide as its column allows.
    for (int p = 1; p <= NumeroAggiuntivi; ++p) {
        stato().ParametriAggiuntivi[std::size_t(p)].Usato = true;
        stato().ParametriAggiuntivi[std::size_t(p)].Associato = false;
    }
    // A wide screen, laid out before the box opens (a hidden form takes its size when drawn).
    schermo->resize(1600, 900);
    schermo->grab();
    schermo->PAggiuntivi.Click();
    Foto("box-aggiuntivi-34-70.png");
    std::set<int> colonne;
    for (int p = 1; p <= NumeroAggiuntivi; ++p) {
        ASSERT_TRUE(schermo->DatoAgg(p).Visible()) << p;
        colonne.insert(schermo->LabAggiuntivi(p).Left());
        EXPECT_LE(schermo->UmiAgg(p).Left() + schermo->UmiAgg(p).Width(), schermo->BoxAggiuntivi.Width()) << p;
        EXPECT_EQ(schermo->LabAggiuntivi(p).toolTip(), schermo->LabAggiuntivi(p).Caption()) << p;
        EXPECT_GE(schermo->LabAggiuntivi(p).width(), schermo->LabAggiuntivi(p).sizeHint().width()) << "fits: " << p;
    }
    EXPECT_EQ(colonne.size(), 4u);
    EXPECT_EQ(schermo->LabAggiuntivi(34).Top(), schermo->LabAggiuntivi(1).Top());
    // In each column the colons and the boxes stand in one line, whatever unit each row has.
    std::map<int, std::set<int>> duePunti, caselle;
    for (int p = 1; p <= NumeroAggiuntivi; ++p) {
        duePunti[schermo->LabAggiuntivi(p).Left()].insert(schermo->DuePuntiAgg(p).Left());
        caselle[schermo->LabAggiuntivi(p).Left()].insert(schermo->DatoAgg(p).Left());
    }
    for (const auto &[colonna, sinistre] : caselle)
        EXPECT_EQ(sinistre.size(), 1u) << "boxes of the column at " << colonna;
    for (const auto &[colonna, sinistre] : duePunti)
        EXPECT_EQ(sinistre.size(), 1u) << "colons of the column at " << colonna;
    schermo->TastoAnnullaA.Click();
    EXPECT_FALSE(schermo->BoxAggiuntivi.Visible());
}


// ---- where the calibration stands against the ECU -------------------------------------------

namespace {

// The panel's ways out: OK with a code ticked answered Yes or No, OK with nothing changed, a
// Yes and then, the panel opened again, No, and a Cancel followed by No.
enum class Percorso { SiConModifica, NoConModifica, SenzaModifica, SiPoiNo, AnnullaPoiNo };

struct CasoEsito
{
    const char *nome;
    ecusim::TipoGuasto guasto;      // what every write to the ECU would meet
    Percorso percorso;
};

void PrintTo(const CasoEsito &c, std::ostream *os)
{
    *os << c.nome;
}

// The services that carry a calibration into the ECU: its writes and the image's download.
constexpr std::uint8_t ServiziScrittura[] = {0x3B, 0x34, 0x36, 0x31};

class EsitoPannello : public PannelloDiagnostica, public testing::WithParamInterface<CasoEsito>
{
protected:
    void SetUp() override
    {
        PannelloDiagnostica::SetUp();
        // The ECU's diagnosis area as the working image holds it (every record 0), as after
        // the start read.
        for (int n = PrimoRecordDiagnosi; n <= UltimoRecordDiagnosi; ++n)
            ecu.memoria().ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(n), 0);
    }
    // Every write refused (0x7F, conditions not correct) or never answered.
    void ArmoScritture(ecusim::TipoGuasto guasto)
    {
        for (std::uint8_t servizio : ServiziScrittura)
            ecu.aggiungoRegola({servizio, -1, guasto, 0x22, 0, -1});
    }
    // The records of the diagnosis area where the ECU and the working image differ.
    std::set<int> DiversiDallEcu()
    {
        const QByteArray file = Immagine();
        std::set<int> diversi;
        for (int n = PrimoRecordDiagnosi; n <= UltimoRecordDiagnosi; ++n) {
            const int parola = ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
            if ((Record(file, n).toInt() & 0xFFFF) != parola)
                diversi.insert(n);
        }
        return diversi;
    }
    std::set<int> RecordCodice(int k) const
    {
        std::set<int> propri{RecordAbilitazione(k)};
        for (int c = 0; c < NumeroCaratteristiche; ++c)
            propri.insert(RecordCaratteristica(c, k));
        for (Opzione o : Opzioni)
            propri.insert(RecordOpzione(o, k));
        return propri;
    }
    // The requests since the opening that would write the ECU.
    QList<QByteArray> Scritture() const
    {
        QList<QByteArray> r;
        for (const QByteArray &q : Lette())
            if (std::find(std::begin(ServiziScrittura), std::end(ServiziScrittura), std::uint8_t(q[0]))
                != std::end(ServiziScrittura))
                r << q;
        return r;
    }
    void Premo(int r)
    {
        risposta = r;
        schermo->TastoOK1.Click();
    }
    // Esci, and the closed screen's deferred deletion.
    void Esco()
    {
        ASSERT_TRUE(schermo->Esci.Enabled()) << "the screen can be left";
        schermo->Esci.Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(schermo.isNull());
        EXPECT_NE(shell::stato().VideataAttiva, screens::CodiceDiagnostica);
    }
};

const CasoEsito CasiEsito[] = {
    {"RefusedYes", ecusim::TipoGuasto::Negativa, Percorso::SiConModifica},
    {"RefusedNo", ecusim::TipoGuasto::Negativa, Percorso::NoConModifica},
    {"RefusedNothingChanged", ecusim::TipoGuasto::Negativa, Percorso::SenzaModifica},
    {"RefusedYesThenNo", ecusim::TipoGuasto::Negativa, Percorso::SiPoiNo},
    {"RefusedCancelThenNo", ecusim::TipoGuasto::Negativa, Percorso::AnnullaPoiNo},
    {"UnansweredYes", ecusim::TipoGuasto::Silenzio, Percorso::SiConModifica},
    {"UnansweredNo", ecusim::TipoGuasto::Silenzio, Percorso::NoConModifica},
    {"UnansweredNothingChanged", ecusim::TipoGuasto::Silenzio, Percorso::SenzaModifica},
    {"UnansweredYesThenNo", ecusim::TipoGuasto::Silenzio, Percorso::SiPoiNo},
    {"UnansweredCancelThenNo", ecusim::TipoGuasto::Silenzio, Percorso::AnnullaPoiNo},
};

} // namespace

// The panel sends nothing to the ECU, whatever the ECU would answer: what differs from the
// ECU afterwards is only a calibration saved into the working image, and then the line says
// it goes to the ECU with the image save, and leaving opens that save, which keeps the screen
// in front once the diagnostics screen is gone. Every other way leaves image and ECU equal,
// and the screen is left to the menu.
TEST_P(EsitoPannello, NothingIsSent_TheImageDiffersFromTheEcuOnlyBySaveAndSaysSo_TheScreenIsLeft)
{
    const CasoEsito &caso = GetParam();
    ArmoScritture(caso.guasto);
    AproPannello();
    ASSERT_TRUE(DiversiDallEcu().empty());
    const int r = Riga(P1105);
    ASSERT_GE(r, 0);
    switch (caso.percorso) {
    case Percorso::SiConModifica:
        Clicco(r);
        Premo(shell::Risposta::Si);
        break;
    case Percorso::NoConModifica:
        Clicco(r);
        Premo(shell::Risposta::No);
        break;
    case Percorso::SenzaModifica:
        Premo(shell::Risposta::Si);
        break;
    case Percorso::SiPoiNo:
        Clicco(r);
        Premo(shell::Risposta::Si);
        ASSERT_FALSE(DiversiDallEcu().empty());
        ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
        schermo->Calibrazione.Click();
        Premo(shell::Risposta::No);
        break;
    case Percorso::AnnullaPoiNo:
        Clicco(r);
        Premo(shell::Risposta::Annulla);
        ASSERT_TRUE(schermo->BoxCal.Visible());
        Premo(shell::Risposta::No);
        break;
    }
    EXPECT_FALSE(schermo->BoxCal.Visible());
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));

    const bool salvata = caso.percorso == Percorso::SiConModifica;
    EXPECT_EQ(schermo->CalibrazioneCambiata, salvata);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), salvata ? D93("SEGNALAZIONE1.4") : QString());
    // Saving without a change marks the image changed, as the save always does.
    EXPECT_EQ(shell::stato().DiagnosiModificata, salvata || caso.percorso == Percorso::SenzaModifica);
    const std::set<int> diversi = DiversiDallEcu();
    if (salvata) {
        const std::set<int> propri = RecordCodice(P1105);
        EXPECT_TRUE(diversi.count(RecordAbilitazione(P1105)));
        EXPECT_TRUE(std::includes(propri.begin(), propri.end(), diversi.begin(), diversi.end()));
    } else {
        EXPECT_TRUE(diversi.empty()) << *diversi.begin();
    }

    Esco();
    if (salvata) {
        ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
        auto *salva = dynamic_cast<ecu::VideataParametri *>(shell::VideataInFronte());
        ASSERT_NE(salva, nullptr);
        EXPECT_EQ(&ecu::videataInFronte(), salva) << "the closed screen left the save screen in front";
    } else {
        EXPECT_NE(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
        EXPECT_EQ(shell::stato().VideataAttiva, 0) << "back at the menu";
    }
    EXPECT_TRUE(Scritture().isEmpty()) << QByteArrayList(Scritture()).join(' ').toHex(' ').toStdString();
    EXPECT_TRUE(std::all_of(std::begin(ServiziScrittura), std::end(ServiziScrittura), [this](std::uint8_t s) {
        return Richieste(s) == 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Casi, EsitoPannello, testing::ValuesIn(CasiEsito),
                         [](const testing::TestParamInfo<CasoEsito> &i) { return std::string(i.param.nome); });

// A calibration saved at one opening and not written back to the ECU (the save screen left
// without its write-back) is told at the next opening; No there takes back only what that
// opening saved, the very words of the image as it opened, and the image stays marked.
TEST_F(PannelloDiagnostica, ASaveNotWrittenBack_ToldAtTheNextOpening_NoTakesBackOnlyThatOpeningsSave)
{
    AproPannello();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
    Clicco(Riga(P1105));
    schermo->TastoOK1.Click();
    ASSERT_TRUE(shell::stato().DiagnosiModificata);
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
    schermo->Esci.Click();
    ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
    shell::ChiudoVideata(*shell::VideataInFronte(), false);
    const QByteArray primaSalvata = Immagine();

    // Opened again: the line says where the calibration stands.
    Apro();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.4"));
    schermo->Calibrazione.Click();
    int altra = -1;
    for (int k = 0; k < NumeroCodici && altra < 0; ++k) {
        const CodiceDiagnosi &c = stato().TabellaDiagnosi[std::size_t(k)];
        // A code of no additional parameter: those of the image of zeros lie out of their limits.
        const bool senzaAggiuntivi = std::all_of(c.P_Agg.begin(), c.P_Agg.end(), [](std::int16_t n) {
            return n < 1 || !stato().ParametriAggiuntivi[std::size_t(n)].Usato;
        });
        if (k != P1105 && Riga(k) >= 0 && c.Modificabile && c.Abilitato == 0 && senzaAggiuntivi
            && CodiceSupportato(c, schermo->VersioneSoftware(), shell::edizione()))
            altra = k;
    }
    ASSERT_GE(altra, 0);
    Clicco(Riga(altra));
    ASSERT_EQ(stato().TabellaDiagnosi[std::size_t(altra)].Abilitato, 1);
    schermo->TastoOK1.Click();
    ASSERT_FALSE(schermo->BoxCal.Visible()) << schermo->Segnalazione.Caption().toStdString() << " "
                                            << stato().TabellaDiagnosi[std::size_t(altra)].Codice.toStdString();
    ASSERT_NE(Immagine(), primaSalvata);
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));

    // A restore the image does not take (its copy cannot be made): the panel stays open with
    // the message, the image and the change as they were.
    schermo->Calibrazione.Click();
    const QString copia = ambiente->cartella.file(QStringLiteral("ORBMAPPA.TMP.SAV"));
    ASSERT_TRUE(QDir().mkpath(copia));
    const QByteArray secondaSalvata = Immagine();
    risposta = shell::Risposta::No;
    schermo->TastoOK1.Click();
    EXPECT_TRUE(schermo->BoxCal.Visible());
    EXPECT_TRUE(schermo->Segnalazione.Caption().startsWith(D93("SEGNALAZIONE1.9"))) << schermo->Segnalazione.Caption().toStdString();
    EXPECT_EQ(Immagine(), secondaSalvata);
    EXPECT_TRUE(schermo->CalibrazioneCambiata);
    EXPECT_EQ(stato().TabellaDiagnosi[std::size_t(altra)].Abilitato, 1);
    ASSERT_TRUE(QDir(copia).removeRecursively());

    // No again: the image as this opening found it, still marked, the line saying so; leaving
    // goes to the menu, this opening having nothing left to save.
    schermo->TastoOK1.Click();
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_EQ(Immagine(), primaSalvata);
    EXPECT_TRUE(shell::stato().DiagnosiModificata);
    EXPECT_FALSE(schermo->CalibrazioneCambiata);
    EXPECT_EQ(stato().TabellaDiagnosi[std::size_t(altra)].Abilitato, 0);
    EXPECT_EQ(stato().TabellaDiagnosi[P1105].Abilitato, 1);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), D93("SEGNALAZIONE1.4"));
    ASSERT_TRUE(Avanzo([this] { return Inattivo(); }));
    schermo->Esci.Click();
    EXPECT_NE(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
    EXPECT_EQ(shell::stato().VideataAttiva, 0) << "back at the menu";
}

}  // namespace pannellotest
