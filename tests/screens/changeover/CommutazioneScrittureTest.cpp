// The outcome of the online changeover screen's writes, end to end on the fake line: a write the
// ECU refuses or never answers is told by the setting's name at once, the box marked with the
// installer's value kept and the ECU's one key away, and leaving never puts into the working
// file a value the ECU does not hold.
#include "screens/changeover/LineaCommutazione.h"

#include "screens/GuidaUtente.h"

#include "kline/ListeSeguite.h"
#include "screens/ScrittureVideata.h"
#include "shell/Testi.h"

using namespace provacommutazione;

namespace {

constexpr platform::Colour Ambra = screens::ColoreNonPreso;

class CommutazioneScritture : public LineaCommutazione
{
protected:
    void SetUp() override
    {
        LineaCommutazione::SetUp();
        shell::stato().OpzioneScelta = 7;
    }
    // Every request of the changeover set the ECU gets goes unanswered (and is not carried out).
    void Muto()
    {
        linea->Muta = [](const QByteArray &r) { return r.startsWith(QByteArray("\x3B\xC3", 2)); };
    }
    QString Nome(int voce) const { return schermo->LabComm(voce).Caption(); }
    // The working file's record and the ECU's word of an item agree.
    void EcuComeFile(int record) const
    {
        EXPECT_EQ(Record(record).toInt(), commutazione.Record(record)) << "record " << record;
    }
    bool Ferma() { return Avanzo([this] { return Pronto() && !kline::stato().CodaSeguita.Attiva; }); }
    // The screen shown and active, 20 typed after the delay from engine start (cold engine),
    // then Esc with the box being typed in: the box's write goes and the exit question opens.
    void DigitoEdEsco()
    {
        platform::TextBox &box = schermo->DatoComm(3);
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        box.setFocus();
        QTest::keyClicks(&box, QStringLiteral(" 20"));
        QTest::keyClick(&box, Qt::Key_Escape);
    }
    void RipristinoNonPreso(bool senzaRisposta);
    void RifiutoPresoDopo(int risposta);
};

} // namespace

TEST_F(CommutazioneScritture, EditRefused_ToldByTheSettingAtOnce_MarkedAndKept_F6PutsTheEcusValueBack)
{
    Preparo();
    Apro();
    const QString letto = Testo(3).trimmed();
    const double ecu = p.ParametriCommutazione[3].Valore;
    rifiuto = QByteArray("\x3B\xC3", 2);
    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Ferma()) << Traccia();
    ASSERT_EQ(avvisi.size(), 1);
    // The item named as the screen shows it: its label and the frame that tells it apart.
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("Delay from engine start (Cold engine)"))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(provasensori::AmbienteSensori::Testo("ERRORI", "22"))) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("C3"))) << avvisi[0].toStdString();
    EXPECT_EQ(Testo(3).trimmed(), "20");
    EXPECT_EQ(schermo->DatoComm(3).BackColor(), Ambra);
    EXPECT_NE(schermo->DatoComm(0).BackColor(), Ambra);
    EXPECT_EQ(commutazione.Record(204), 52);

    QTest::keyClick(&schermo->DatoComm(0), Qt::Key_F6);
    EXPECT_EQ(Testo(3).trimmed(), letto);
    EXPECT_NE(schermo->DatoComm(3).BackColor(), Ambra);
    EXPECT_EQ(p.ParametriCommutazione[3].Valore, ecu);
}

TEST_F(CommutazioneScritture, EditRefusedRightAfterAConfirmedOne_ToldByTheSettingAndMarked_TheTypedValueStays)
{
    Preparo();
    Apro();
    // Each value typed and taken with Enter, as the installer does.
    const auto invio = [this](int voce, const QString &testo) {
        platform::TextBox &box = schermo->DatoComm(voce);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClicks(&box, QStringLiteral(" ") + testo);
        QTest::keyClick(&box, Qt::Key_Return);
    };
    const int prima = commutazione.Record(204);
    invio(3, QStringLiteral("11"));
    Attendo(1);
    const int preso = commutazione.Record(204);
    ASSERT_NE(preso, prima);
    avvisi.clear();

    rifiuto = QByteArray("\x3B\xC3", 2);
    const int ecu = commutazione.Record(201);
    invio(0, QStringLiteral("15"));
    ASSERT_TRUE(Ferma()) << Traccia();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(Nome(0))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(provasensori::AmbienteSensori::Testo("ERRORI", "22"))) << avvisi[0].toStdString();
    EXPECT_EQ(Testo(0).trimmed(), "15");
    EXPECT_EQ(schermo->DatoComm(0).BackColor(), Ambra);
    EXPECT_NE(schermo->DatoComm(3).BackColor(), Ambra);
    EXPECT_EQ(Testo(3).trimmed(), "11");
    EXPECT_EQ(commutazione.Record(201), ecu);
    EXPECT_EQ(commutazione.Record(204), preso);
}

// A refused value, then Enter in another box: the set goes with the marked value, the ECU
// takes it, the mark clears and the screen's message line names the value now in the ECU
// (the box typed in last is no late take). Whichever answer leaves the screen, the working file ends
// holding what the ECU holds, the value taken late included.
void CommutazioneScritture::RifiutoPresoDopo(int risposta)
{
    Preparo();
    Apro();
    const int primaRecord = commutazione.Record(201);
    rifiuto = QByteArray("\x3B\xC3", 2);
    Casella(0, QStringLiteral("15"));
    ASSERT_TRUE(Ferma()) << Traccia();
    ASSERT_EQ(schermo->DatoComm(0).BackColor(), Ambra);
    ASSERT_EQ(commutazione.Record(201), primaRecord);
    avvisi.clear();

    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Ferma()) << Traccia();
    EXPECT_NE(commutazione.Record(201), primaRecord) << "the marked value went with the set";
    EXPECT_NE(schermo->DatoComm(0).BackColor(), Ambra);
    EXPECT_EQ(Testo(0).trimmed(), "15");
    EXPECT_EQ(schermo->Segnalazione.Caption(),
              shell::CompongoTesto(QStringLiteral("Commutazione"), QStringLiteral("PRESADOPO"), {schermo->NomeVoce(0)}));
    EXPECT_TRUE(schermo->Segnalazione.Caption().contains(Nome(0))) << schermo->Segnalazione.Caption().toStdString();
    EXPECT_FALSE(schermo->Segnalazione.Caption().contains(Nome(3))) << schermo->Segnalazione.Caption().toStdString();

    Rispondo(risposta);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EcuComeFile(201);
    EcuComeFile(204);
    if (risposta == shell::Risposta::No) {
        EXPECT_EQ(commutazione.Record(201), primaRecord) << "the ECU's old set back";
    }
}

TEST_F(CommutazioneScritture, ARefusedValueTakenWithALaterWrite_ThenYes_TheFileHoldsWhatTheEcuHolds)
{
    RifiutoPresoDopo(shell::Risposta::Si);
}

TEST_F(CommutazioneScritture, ARefusedValueTakenWithALaterWrite_ThenNo_TheEcuAndTheFileHoldTheOldSet)
{
    RifiutoPresoDopo(shell::Risposta::No);
}

TEST_F(CommutazioneScritture, EditRefused_ThenYes_TheFileKeepsTheEcusValueAndTheLeavingSaysWhatWasNotTaken)
{
    Preparo();
    Apro();
    Casella(0, QStringLiteral("12"));
    Attendo(1);
    rifiuto = QByteArray("\x3B\xC3", 2);
    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Ferma()) << Traccia();
    ASSERT_EQ(commutazione.Record(201), 12);
    ASSERT_EQ(commutazione.Record(204), 52);
    avvisi.clear();

    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    // Nothing more went: the refused value was told already and stays out.
    EXPECT_EQ(commutazione.scritture.size(), 1);
    EcuComeFile(201);
    EcuComeFile(204);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("USCITANONPRESA").left(30))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(Nome(3))) << avvisi[0].toStdString();
}

TEST_F(CommutazioneScritture, TypedThenExitAtOnce_ARefusedLastWriteIsTold_TheFileKeepsTheEcusValue)
{
    Preparo();
    Apro();
    rifiuto = QByteArray("\x3B\xC3", 2);
    Rispondo(shell::Risposta::Si);
    // The box is left by the exit: its write is still to go when the question is answered.
    schermo->DatoComm(3).setFocus();
    QTest::keyClicks(&schermo->DatoComm(3), QStringLiteral(" 20"));
    schermo->Esci.setFocus();
    ASSERT_TRUE(schermo->EsciClick());
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(commutazione.Record(204), 52);
    EcuComeFile(204);
    ASSERT_FALSE(avvisi.isEmpty());
    EXPECT_TRUE(avvisi.last().contains(Nome(3))) << avvisi.last().toStdString();
}

TEST_F(CommutazioneScritture, TypedThenExitAtOnce_ALostAnswerGoesAgainBeforeTheScreenCloses)
{
    Preparo();
    Apro();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith(QByteArray("\x3B\xC3", 2)) && silenzi-- > 0; };
    Rispondo(shell::Risposta::Si);
    schermo->DatoComm(3).setFocus();
    QTest::keyClicks(&schermo->DatoComm(3), QStringLiteral(" 20"));
    schermo->Esci.setFocus();
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 6000)) << Traccia();
    EXPECT_EQ(commutazione.Record(204), 100);
    EcuComeFile(204);
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
}

TEST_F(CommutazioneScritture, AnEditNeverAnswered_GivenUpAfterItsAttempts_ToldAndTheScreenUsableAndLeavable)
{
    Preparo();
    Apro();
    QStringList stati;
    const auto c = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione,
                                    [&stati](const QString &t, const QColor &) { stati << t; });
    Muto();
    Casella(3, QStringLiteral("20"));
    ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty() && Pronto() && kline::stato().Riletture.isEmpty()
                                       && kline::stato().Collegato; },
                       8000))
        << Traccia();
    QObject::disconnect(c);
    EXPECT_EQ(Richieste("\x3B\xC3"), kline::TentativiScrittura);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(Nome(3))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("3 attempts"))) << avvisi[0].toStdString();
    EXPECT_TRUE(stati.contains(kline::TestoInterruzione("NONRISPONDE").arg(kline::TentativiScrittura)))
        << stati.join(u'\n').toStdString();
    EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.Enabled());
    EXPECT_EQ(schermo->DatoComm(3).BackColor(), Ambra);
    EXPECT_EQ(Testo(3).trimmed(), "20");
    // Nothing more goes for it; Yes leaves with the ECU's value in the file.
    const int scritte = Richieste("\x3B\xC3");
    Polls(3);
    EXPECT_EQ(Richieste("\x3B\xC3"), scritte);
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EcuComeFile(204);
    EXPECT_EQ(commutazione.Record(204), 52);
}

// Esc with a box being typed in: the value is kept, nothing is sent while the exit question is
// open; the edit then goes with the answer (Yes's exit write, the box left after Cancel), and
// the ECU refuses it. The refusal is told once, in the words true where it is read: Yes closes
// the screen and says what the working files hold; No puts back the values of this opening and
// closes with nothing to tell; Cancel, and Yes with a working file that cannot be written, keep
// the screen with the marked box.
TEST_F(CommutazioneScritture, EditRefusedDuringTheExitQuestion_YesTellsOnceThatTheFilesKeepTheEcusValue_CancelMarks)
{
    struct Caso
    {
        const char *nome;
        int risposta;
        bool fileBloccato;   // the working file's copy cannot be made
        const char *avviso;  // [INTERRUZIONI] key of the one notice; nullptr: none
    };
    const Caso casi[] = {
        {"Yes", shell::Risposta::Si, false, "USCITANONPRESA"},
        {"No", shell::Risposta::No, false, nullptr},
        {"Cancel", shell::Risposta::Annulla, false, "NONPRESA"},
        // Yes sends the edit as the leaving's write: refused, and the file not written, the
        // leaving's message says both and the screen closes.
        {"Yes, the file not saved", shell::Risposta::Si, true, "USCITANONSALVATA"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Preparo();
        Apro();
        avvisi.clear();
        domande.clear();
        rifiuto = QByteArray("\x3B\xC3", 2);
        // The link runs while the question waits: nothing of the box goes meanwhile.
        Rispondo(c.risposta, [this, &c] {
            if (domande.size() != 1)
                return;
            Avanzo([] { return false; }, 3000);
            EXPECT_TRUE(rifiuto) << "a write went while the question is open: " << Traccia();
            EXPECT_TRUE(avvisi.isEmpty()) << "told while the question is open";
            if (c.fileBloccato)
                cartella.write(QStringLiteral("ORBMAPPA.TMP.SAV/x"), "x");
        });
        DigitoEdEsco();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Avanzo([this] { return Chiuso() || (Pronto() && !avvisi.isEmpty()); })) << Traccia();
        EXPECT_EQ(commutazione.Record(204), 52);
        if (!c.avviso) {
            ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
            Polls(2);
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
            EcuComeFile(204);
            continue;
        }
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(avvisi[0].contains(Nome(3))) << avvisi[0].toStdString();
        // The user guide quotes the very text shown on each path.
        const QString guida = provaguida::TestoGuida();
        if (std::string_view(c.avviso) == "USCITANONPRESA") {
            EXPECT_TRUE(Chiuso());
            const QString uscita = kline::TestoInterruzione("USCITANONPRESA");
            EXPECT_TRUE(avvisi[0].startsWith(uscita.section(u'%', 0, 0))) << avvisi[0].toStdString();
            EXPECT_TRUE(guida.contains(u'"' + uscita.section(u'%', 0, 0) + QStringLiteral("...\"")))
                << uscita.toStdString();
            EcuComeFile(204);
        } else if (std::string_view(c.avviso) == "USCITANONSALVATA") {
            EXPECT_TRUE(Chiuso());
            const QString uscita = kline::TestoInterruzione("USCITANONSALVATA");
            EXPECT_TRUE(avvisi[0].startsWith(uscita.section(u'%', 0, 0))) << avvisi[0].toStdString();
            EXPECT_TRUE(avvisi[0].contains(QStringLiteral("ORBMAPPA.TMP"))) << avvisi[0].toStdString();
            EXPECT_EQ(domande.size(), 1u);
            QDir(cartella.file(QStringLiteral("ORBMAPPA.TMP.SAV"))).removeRecursively();
            EcuComeFile(204);
            continue;
        } else {
            EXPECT_FALSE(Chiuso());
            const QString nonPresa = kline::TestoInterruzione("NONPRESA");
            EXPECT_TRUE(avvisi[0].startsWith(nonPresa.section(u'%', 0, 0))) << avvisi[0].toStdString();
            EXPECT_TRUE(avvisi[0].endsWith(nonPresa.section(u'%', 2).mid(1))) << avvisi[0].toStdString();
            EXPECT_TRUE(guida.contains(provaguida::CitazioneGuida(nonPresa))) << nonPresa.toStdString();
            EXPECT_EQ(schermo->DatoComm(3).BackColor(), Ambra);
        }
        if (c.fileBloccato) {
            // The file not written is told first; the installer's value stays on the screen.
            ASSERT_EQ(domande.size(), 2u);
            EXPECT_TRUE(domande[1].testo.startsWith(provasensori::AmbienteSensori::Testo("Commutazione", "SEGNALAZIONE.0")))
                << domande[1].testo.toStdString();
            EXPECT_EQ(Testo(3).trimmed(), "20");
            QDir(cartella.file(QStringLiteral("ORBMAPPA.TMP.SAV"))).removeRecursively();
        }
    }
}

// An edit still in flight when No is answered, and refused after the question has closed: its
// set goes back all the same, so nothing is told, and the screen closes with the ECU as it was.
TEST_F(CommutazioneScritture, EditInFlightWhenNoIsAnswered_RefusedAfterTheQuestion_NothingTold)
{
    Preparo();
    Apro();
    avvisi.clear();
    rifiuto = QByteArray("\x3B\xC3", 2);
    Rispondo(shell::Risposta::No);
    DigitoEdEsco();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_FALSE(rifiuto) << "refused after the question";
    Polls(2);
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
    EXPECT_EQ(commutazione.Record(204), 52);
    EcuComeFile(204);
}

// No after an edit the ECU took, the restore refused or never answered: the screen stays open
// with its message, and Yes then keeps what the ECU holds.
void CommutazioneScritture::RipristinoNonPreso(bool senzaRisposta)
{
    Preparo();
    Apro();
    Casella(3, QStringLiteral("20"));
    Attendo(1);
    avvisi.clear();
    if (senzaRisposta)
        Muto();
    else
        rifiuto = QByteArray("\x3B\xC3", 2);
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty() && Pronto() && kline::stato().Riletture.isEmpty(); }, 8000))
        << Traccia();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.Enabled());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("RIPRISTINONONPRESO").left(20))) << avvisi[0].toStdString();
    EXPECT_EQ(commutazione.Record(204), 100);
    EXPECT_EQ(Record(204), "000052");
    linea->Muta = {};
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->EsciClick());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EcuComeFile(204);
}

TEST_F(CommutazioneScritture, ExitNo_ARestoreRefused_KeepsTheScreenOpenWithItsMessage)
{
    RipristinoNonPreso(false);
}

TEST_F(CommutazioneScritture, ExitNo_ARestoreNeverAnswered_KeepsTheScreenOpenWithItsMessage)
{
    RipristinoNonPreso(true);
}
