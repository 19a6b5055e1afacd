// The calibration panel of the diagnostics screen end to end against the simulated ECU: the
// code list, ticking a code, the bulk actions, OK with its question and checks, the save into
// the working image and leaving with the save screen.
#include "SchermoDiagnostica.h"

#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "diagnostics/TaratureDiagnosi.h"

#include <QImage>
#include <QListWidgetItem>

#include <set>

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
    // Esc does not leave while the panel is open; the layout keeps the screen's buttons off.
    schermo->resize(1000, 700);
    EXPECT_FALSE(schermo->Esci.Enabled());
    int tasto = platform::key::Escape;
    schermo->KeyDown(tasto, 0);
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceDiagnostica);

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
    // No change: saved without asking, no message, leaving opens nothing.
    schermo->TastoOK1.Click();
    EXPECT_TRUE(domande.isEmpty());
    EXPECT_FALSE(schermo->BoxCal.Visible());
    EXPECT_FALSE(schermo->CalibrazioneCambiata);
    EXPECT_TRUE(shell::stato().DiagnosiModificata);
    EXPECT_EQ(schermo->Segnalazione1.Caption(), QString());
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
    EXPECT_EQ(schermo->Segnalazione.Caption(), D93("SEGNALAZIONE1.0") + u' ');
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
