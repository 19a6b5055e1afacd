// The outcome of the online mapping-mode editor's writes, end to end against the simulated ECU:
// a line the ECU refuses or never answers, on an edit, on Yes (a line never sent) and on No
// (the restore), is told at once by the settings' names and why, marked, and never lands in
// the working files; an unanswered write is given up after the link's attempts; the screen
// stays usable and can be left, and afterwards the ECU's line and the working files agree.
// Opened while the save screen is still in front, the editor keeps its place and its live data.
#include "EsitiLight.h"

#include "ecu/live/CampioneGrafico.h"
#include "screens/ScrittureVideata.h"
#include "screens/archive/SalvaORB.h"
#include "screens/automapping/ModiLight.h"

#include <QShortcut>

using namespace screens;
using namespace provalight;

namespace {

namespace S = ecu::SlotLight;

class EsitiModiLight : public EsitiLight
{
protected:
    void SetUp() override
    {
        EsitiLight::SetUp();
        light.strada.attiva = false;
        screens::RegistroModiLight();
        shell::edizione().EsponenteLight = 8;
        shell::stato().OpzioneScelta = 9;
        // M 1000, Q 4000, TON min 256 ticks, in the ECU and in the working files.
        light.ImpostoLinea(1000, 4000, 256);
        FileComeEcu();
    }
    void TearDown() override
    {
        delete modi.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EsitiLight::TearDown();
    }
    void AproModi()
    {
        primaRichiesta = int(linea->Lette.size());
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("ModiLight")));
        modi = ModiLightAperta();
        ASSERT_TRUE(modi);
        modi->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this] {
            return modi->isEnabled() && kline::stato().CodaMessaggi.PosizioneLista == -1 && Richieste("\x21\xA8") >= 2;
        })) << Ultime();
    }
    bool ChiusaModi() const { return shell::stato().VideataAttiva != shell::CodiceVideata::ModiLight; }
    // Every line write the ECU gets goes unanswered (and is not carried out), or the next one
    // is refused.
    void Guasto(bool senzaRisposta)
    {
        if (senzaRisposta)
            linea->Muta = [](const QByteArray &r) { return r.startsWith("\x3B\xD0"); };
        else
            rifiuto = Hex("3bd0");
    }
    void Riparo()
    {
        linea->Muta = {};
        rifiuto.reset();
    }
    bool Quieto() { return EsitiLight::Quieto(*modi); }
    // An edit the ECU took: MARCIA at +10, M 1100 in the ECU.
    void ModificaPresa()
    {
        modi->ModiM.setValue(10);
        const kline::StatoLink &l = kline::stato();
        ASSERT_TRUE(Avanzo([&] { return light.M() == 1100u && l.PossoInviare && l.CodaMessaggi.PosizioneLista == -1; }))
            << Ultime();
    }
    // Yes with the ECU answering: the screen closes with the line the ECU holds in the files.
    void EscoConSi()
    {
        Riparo();
        avvisi.clear();
        risposta = shell::Risposta::Si;
        modi->Esci.Click();
        ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); }, 3000)) << Ultime();
    }
    // The line writes carried out, their answers lost.
    std::optional<QByteArray> RispostaEcu(const QByteArray &r) override
    {
        auto risposta = EsitiLight::RispostaEcu(r);
        if (risposteperse && r.startsWith("\x3B\xD0"))
            return std::nullopt;
        return risposta;
    }
    bool risposteperse = false;
    static QString Nome(int etichetta)
    {
        return shell::LeggoTesto(QStringLiteral("ModiLight"), QStringLiteral("LABTT.") + QString::number(etichetta));
    }

    QPointer<ModiLight> modi;
};

enum class Passo { Modifica, Si, No };

struct CasoModi
{
    const char *nome;
    Passo passo;
    bool senzaRisposta;
};

TEST_F(EsitiModiLight, ALineRefusedOrUnanswered_OnAnEditOrEitherWayOut_ToldMarkedUsable_TheFilesKeepTheEcusLine)
{
    const CasoModi casi[] = {
        {"edit refused", Passo::Modifica, false}, {"edit unanswered", Passo::Modifica, true},
        {"Yes refused", Passo::Si, false},        {"Yes unanswered", Passo::Si, true},
        {"No refused", Passo::No, false},         {"No unanswered", Passo::No, true},
    };
    for (const CasoModi &c : casi) {
        SCOPED_TRACE(c.nome);
        Riparo();
        light.ImpostoLinea(1000, 4000, 256);
        FileComeEcu();
        ecu::statoLight().CorrezioniLight = {0, 0};
        shell::stato().VideataModificata.fill(false);
        AproModi();
        avvisi.clear();
        const int scritte = Richieste("\x3B\xD0");
        switch (c.passo) {
        case Passo::Modifica: {
            Guasto(c.senzaRisposta);
            modi->ModiM.setValue(10);
            ASSERT_TRUE(Quieto()) << Ultime();
            // MARCIA moves M, and Q with it.
            Detto("NONPRESA", {Nome(0), Nome(1)}, c.senzaRisposta);
            EXPECT_EQ(light.M(), 1000u);
            EXPECT_EQ(modi->DatoDC(5).BackColor(), ColoreNonPreso);
            EXPECT_EQ(modi->DatoDC(1).BackColor(), ColoreNonPreso);
            EXPECT_NE(modi->DatoTOn.BackColor(), ColoreNonPreso) << "TON min is what the ECU holds";
            EXPECT_TRUE(modi->Segnalazione.Caption().startsWith(kline::TestoInterruzione("RIGANONPRESE").section(u'%', 0, 0)));
            EXPECT_EQ(modi->DatoDC(5).Caption(), QStringLiteral("1100")) << "the installer's value kept on screen";
            break;
        }
        case Passo::Si: {
            // A line changed that never went (the write could not be sent when it was made):
            // Yes sends it, and the ECU does not take it.
            p.ParametriLight[S::M].Valore = 1200;
            Guasto(c.senzaRisposta);
            risposta = shell::Risposta::Si;
            modi->Esci.Click();
            ASSERT_TRUE(Avanzo([this] { return ChiusaModi(); }, 8000)) << Ultime();
            Detto("USCITANONPRESA", {Nome(0)}, c.senzaRisposta);
            EXPECT_EQ(light.M(), 1000u);
            break;
        }
        case Passo::No: {
            ModificaPresa();
            avvisi.clear();
            Guasto(c.senzaRisposta);
            risposta = shell::Risposta::No;
            modi->Esci.Click();
            ASSERT_TRUE(Quieto()) << Ultime();
            Detto("RIPRISTINONONPRESO", {Nome(0), Nome(1)}, c.senzaRisposta);
            EXPECT_FALSE(ChiusaModi()) << "the screen stays with its message";
            EXPECT_EQ(light.M(), 1100u);
            EXPECT_EQ(RecordFile(ecu::RecordLight::MBassa), 1000) << "the working files not written by the leaving";
            EXPECT_EQ(modi->DatoDC(5).BackColor(), ColoreNonPreso);
            break;
        }
        }
        if (c.senzaRisposta) {
            EXPECT_EQ(Richieste("\x3B\xD0") - scritte - (c.passo == Passo::No ? 1 : 0), kline::TentativiScrittura)
                << "given up after the link's attempts";
        }
        if (!ChiusaModi()) {
            // Usable, and left with Yes: the files take what the ECU holds.
            EXPECT_TRUE(modi->isEnabled() && modi->Esci.Enabled());
            EscoConSi();
        }
        EcuComeFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EsitiModiLight, F6_PutsTheEcusLineBack_WithItsSliders)
{
    AproModi();
    ModificaPresa();
    rifiuto = Hex("3bd0");
    modi->ModiQD.setValue(20);
    ASSERT_TRUE(Quieto()) << Ultime();
    EXPECT_EQ(modi->DatoDC(1).BackColor(), ColoreNonPreso);
    // F6, the key the notice names.
    bool premuto = false;
    for (QShortcut *tasto : modi->findChildren<QShortcut *>())
        if (tasto->key() == QKeySequence(Qt::Key_F6)) {
            emit tasto->activated();
            premuto = true;
        }
    ASSERT_TRUE(premuto);
    EXPECT_EQ(modi->ModiQD.Value(), 0);
    EXPECT_EQ(modi->ModiM.Value(), 10);
    EXPECT_DOUBLE_EQ(p.ParametriLight[S::Q].Valore, 3900);
    EXPECT_NE(modi->DatoDC(1).BackColor(), ColoreNonPreso);
    EXPECT_EQ(modi->Segnalazione.Caption(), QString());
    EscoConSi();
    EcuComeFile();
}

TEST_F(EsitiModiLight, AnEditCarriedOutWithItsAnswersLost_ReadBackHeld_NotMarked_YesKeepsIt)
{
    AproModi();
    risposteperse = true;
    modi->ModiM.setValue(10);
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(Avanzo([&] {
        return Richieste("\x3B\xD0") == kline::TentativiScrittura && l.Collegato && l.Riletture.isEmpty()
               && !l.CodaSeguita.Attiva && l.CodiceRichiesta == -1 && modi->isEnabled();
    }, 8000)) << Ultime();
    risposteperse = false;
    EXPECT_EQ(light.M(), 1100u);
    // The give-up is told when it happens; the read-back then finds the line held: nothing
    // stays marked.
    EXPECT_EQ(avvisi.size(), 1);
    EXPECT_NE(modi->DatoDC(5).BackColor(), ColoreNonPreso);
    EXPECT_EQ(modi->Segnalazione.Caption(), QString());
    EscoConSi();
    // Yes keeps the line, and the leaving names the settings the ECU never confirmed with
    // why: read back, the ECU holds them, and the working files keep them.
    Detto("USCITANONCONFERMATA", {Nome(0), Nome(1)}, true);
    EXPECT_EQ(RecordFile(ecu::RecordLight::MBassa), 1100);
    EcuComeFile();
}

// The save gate's last step: OK on the save screen opens the editor while the save screen is
// still loaded; when it goes, the editor stays the screen in front, so that the live records
// reach it and feed its values and charts.
TEST_F(EsitiModiLight, OpenedFromTheSaveScreensOk_KeepsTheScreenInFront_ItsLiveValuesAndCharts)
{
    screens::RegistroSalvaORB();
    screens::ImpostoUsciteSalvaORB({[](int) {}, [](int) { shell::AproVideata(QStringLiteral("ModiLight")); }, [] {}});
    ASSERT_TRUE(shell::AproVideata(QStringLiteral("SalvaORB")));
    QPointer<screens::SalvaORB> salva = dynamic_cast<screens::SalvaORB *>(shell::VideataInFronte());
    ASSERT_TRUE(salva);
    salva->OpzMenu.setCaption(QStringLiteral("9"));
    salva->TastoOK.setEnabled(true);
    salva->TastoOK.setVisible(true);
    primaRichiesta = int(linea->Lette.size());
    salva->TastoOK.Click();
    modi = ModiLightAperta();
    ASSERT_TRUE(modi);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete salva.data();
    EXPECT_EQ(&ecu::videataInFronte(), static_cast<ecu::VideataParametri *>(modi.data()));
    const int campioni = ecu::statoLive().CampioneVideata;
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA8") >= 4 && Richieste("\x21\xA9") >= 2; })) << Ultime();
    EXPECT_FALSE(modi->DatoM(0).Caption().isEmpty()) << "the live values";
    EXPECT_GE(ecu::statoLive().CampioneVideata, campioni + 2) << "the charts fed";
    EXPECT_FALSE(modi->Grafico1.toolTip().isEmpty());
    EXPECT_EQ(modi->DatoDC(5).Caption(), QStringLiteral("1000")) << "the line read";
    screens::ImpostoUsciteSalvaORB({});
}

} // namespace
