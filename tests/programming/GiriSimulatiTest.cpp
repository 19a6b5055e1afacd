// Round trips through the tool's own screens against the simulated ECU, as an installer makes
// them: what the tool writes into the ECU it reads back the same. The image read (F2,
// Shift+F1), filed and written back by the save screen, read again; a set of the archive
// programmed by the programming screen and read back; a start calibration made from a set the
// tool read itself. After the write-back the tuning and utility options still work on it.
#include "AmbienteTunnel.h"
#include "ConsegnaDimostrativa.h"
#include "Officina.h"

#include "ConfrontoSet.h"
#include "ecu/FileLavoro.h"
#include "ecu/images/FileS19.h"
#include "kline/StatoLink.h"
#include "platform/forms/Units.h"
#include "screens/archive/UpLoad.h"
#include "screens/programming/CancECU.h"
#include "screens/programming/InizioTunnel.h"
#include "screens/programming/TaraturaA.h"
#include "screens/shell/SeqFasato.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>

#include <gtest/gtest.h>

namespace girisimulati {

using provaofficina::Officina;

const QString Set = QStringLiteral("CLIENTE");

QString Estensione(QString shell::Edizione::*estensione)
{
    return shell::edizione().*estensione;
}

// Lines of two files equal one by one (the first few differences reported).
void VerificoRighe(const QList<QByteArray> &lette, const QList<QByteArray> &attese, const char *cosa)
{
    ASSERT_EQ(lette.size(), attese.size()) << cosa;
    int diverse = 0;
    for (qsizetype i = 0; i < lette.size(); ++i)
        if (lette[i] != attese[i] && ++diverse <= 5)
            ADD_FAILURE() << cosa << " record " << i + 1 << ": " << lette[i].toStdString() << " instead of "
                          << attese[i].toStdString();
    EXPECT_EQ(diverse, 0) << cosa;
}

// The image read, filed and written back by the save screen, then read again.
TEST(GiriSimulati, ReadSaveWriteBackRead_TheWorkingFilesComeBackEqualAndTheFlashHoldsTheSet)
{
    Officina o;
    ASSERT_TRUE(o.LeggoImmagine()) << o.NomeInFronte().toStdString();
    const QList<QByteArray> parametri = o.Righe(o.FileLavoroParametri()), mappe = o.Righe(o.FileLavoroMappe());
    ASSERT_EQ(parametri.size(), ecu::FileParametri::NumeroRecord);
    ASSERT_EQ(mappe.size(), 848);
    o.AltraCalibrazione(3);

    ASSERT_TRUE(o.SalvoNellArchivio(Set)) << o.NomeInFronte().toStdString() << " code " << kline::stato().CodiceRichiesta;
    const QString immagine = o.Membro(Set, Estensione(&shell::Edizione::EstImmagine));
    const QString membroMappe = o.Membro(Set, Estensione(&shell::Edizione::EstMappe));
    // The flash holds the set's S-record file byte for byte (both hold each word high byte
    // first, so the word compare is a byte compare) and 0xFF where no record lies.
    EXPECT_EQ(ecusim::ConfrontoSet(o.ecu, immagine, membroMappe), QString());
    // The ECU still identifies with the software of the set it holds.
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, ecu::images::LeggoSoftwareS19(immagine));
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA024001"));
    EXPECT_FALSE(kline::stato().EcuAltroModello);

    ASSERT_TRUE(o.LeggoImmagine());
    VerificoRighe(o.Righe(o.FileLavoroParametri()), parametri, "parameters");
    VerificoRighe(o.Righe(o.FileLavoroMappe()), mappe, "maps");
    VerificoRighe(o.Righe(o.Membro(Set, Estensione(&shell::Edizione::EstParametri))), parametri, "the set's parameters");
    VerificoRighe(o.Righe(membroMappe), mappe, "the set's maps");
}

// After SALVA the ECU is the one the tool knows: the MAP-sensor screen (F2, Shift+F6) opens
// and reads its set, and the utilities' image upload (F4, Shift+F5) reads the ECU into a new
// set of the archive, which is the set written back.
TEST(GiriSimulati, AfterTheWriteBack_TheTuningAndUtilityOptionsWorkOnTheEcu)
{
    Officina o;
    ASSERT_TRUE(o.LeggoImmagine());
    ASSERT_TRUE(o.SalvoNellArchivio(Set));
    EXPECT_FALSE(kline::stato().EcuAltroModello);

    o.TastoMenu(Qt::Key_F2);
    const qsizetype prima = o.ecu.richieste.size();
    o.TastoMenu(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(o.AttendoVideata(QStringLiteral("T_MAP"))) << o.Stato().toStdString();
    EXPECT_GE(o.ecu.richieste.mid(prima).count(QByteArray("\x21\xD9", 2)), 1) << "the MAP-sensor set read";
    o.Tasto(platform::key::Escape);
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Menu() && o.Libero(); })) << o.Stato().toStdString();

    o.TastoMenu(Qt::Key_F4);
    o.TastoMenu(Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_TRUE(o.AttendoVideata(QStringLiteral("UpLoad"))) << o.Stato().toStdString();
    auto *upload = dynamic_cast<screens::UpLoad *>(o.InFronte());
    ASSERT_NE(upload, nullptr);
    const QString lpg = Officina::Nodo(upload->LMappe, QStringLiteral("USER_MAPS\\LPG"));
    ASSERT_FALSE(lpg.isEmpty());
    upload->Scelta().ClickNodo(lpg);
    upload->NomeMarca.setText(QStringLiteral("MARCA"));
    upload->NomeModello.setText(QStringLiteral("MODELLO"));
    upload->NomeCentralina.setText(QStringLiteral("ECU"));
    upload->NomeOrbMod.setText(QStringLiteral("LETTA"));
    upload->SalvaClick();
    ASSERT_TRUE(upload->LetturaInCorso()) << o.Stato().toStdString();
    ASSERT_TRUE(o.Avanzo(120000, [&] { return !upload->LetturaInCorso(); })) << o.Stato().toStdString();
    const QString mappe = Estensione(&shell::Edizione::EstMappe), immagine = Estensione(&shell::Edizione::EstImmagine);
    VerificoRighe(o.Righe(o.Membro(QStringLiteral("LETTA"), mappe)), o.Righe(o.Membro(Set, mappe)), "the uploaded maps");
    VerificoRighe(o.Righe(o.Membro(QStringLiteral("LETTA"), immagine)).mid(1), o.Righe(o.Membro(Set, immagine)).mid(1),
                  "the uploaded image's records");
}

// From the menu (F1, Shift+F1) to the programming screen, the set's folder and its parameter
// file chosen there as the installer does.
void ScelgoSet(Officina &o, screens::TaraturaA *&t)
{
    o.TastoMenu(Qt::Key_F1);
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Libero(); }));
    o.TastoMenu(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(o.AttendoVideata(QStringLiteral("TaraturaA"))) << o.Stato().toStdString();
    t = dynamic_cast<screens::TaraturaA *>(o.InFronte());
    ASSERT_NE(t, nullptr);
    const QString foglia = Officina::Nodo(t->LMappe, QStringLiteral("USER_MAPS\\LPG\\MARCA\\MODELLO\\ECU"));
    ASSERT_FALSE(foglia.isEmpty());
    t->ClickNodo(foglia);
    ASSERT_TRUE(t->ListaOVQ.setFileName(Set + Estensione(&shell::Edizione::EstImmagine)));
    t->SceltaParametri();
}

// A set of the archive programmed into an ECU that held another calibration: read back, the
// working files are the set's members; the ECU identifies with the set's software.
TEST(GiriSimulati, ASetOfTheArchiveProgrammed_ReadsBackAsTheSetAndIdentifiesWithItsSoftware)
{
    Officina o;
    ASSERT_TRUE(o.LeggoImmagine());
    ASSERT_TRUE(o.SalvoNellArchivio(Set));
    const QString immagine = o.Membro(Set, Estensione(&shell::Edizione::EstImmagine));
    const QString membroParametri = o.Membro(Set, Estensione(&shell::Edizione::EstParametri));
    const QString membroMappe = o.Membro(Set, Estensione(&shell::Edizione::EstMappe));
    o.AltraCalibrazione(5);
    ASSERT_NE(ecusim::ConfrontoSet(o.ecu, immagine, membroMappe), QString());

    screens::TaraturaA *t = nullptr;
    ASSERT_NO_FATAL_FAILURE(ScelgoSet(o, t));
    ASSERT_TRUE(t->ListaMappature.setFileName(Set + Estensione(&shell::Edizione::EstMappe)));
    t->SceltaMappe();
    ASSERT_EQ(t->P_Software.Value(), 1);
    ASSERT_EQ(t->P_Mappatura.Value(), 1);
    ASSERT_EQ(t->ProgCentralina.Value(), 0);
    const qsizetype prima = o.ecu.richieste.size();
    t->ClickProgramma();
    const QPointer<screens::TaraturaA> schermo(t);
    ASSERT_TRUE(o.Avanzo(300000, [&] {
        return o.ecu.richieste.mid(prima).contains(QByteArray("\x11\x01", 2)) && o.Libero() && schermo && schermo->isEnabled();
    })) << t->Segnalazione1.Caption().toStdString() << "; " << o.Stato().toStdString() << "; operation " << t->Operazione;
    EXPECT_EQ(ecusim::ConfrontoSet(o.ecu, immagine, membroMappe), QString());
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, ecu::images::LeggoSoftwareS19(immagine));
    t->ChiedoUscita();
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Menu() && o.Libero(); })) << o.NomeInFronte().toStdString();

    ASSERT_TRUE(o.LeggoImmagine());
    VerificoRighe(o.Righe(o.FileLavoroParametri()), o.Righe(membroParametri), "parameters");
    VerificoRighe(o.Righe(o.FileLavoroMappe()), o.Righe(membroMappe), "maps");
}

// An erased ECU programmed back from the archive, as the installer does it with the simulator's
// own ECU and the demonstration delivery: the set read from the ECU and filed, the ECU erased
// (F1, Shift+F3, Delete), then the programming screen offers the delivery's software for the
// set, which goes with the set's parameters and maps; the ECU then holds the set and runs that
// software.
TEST(GiriSimulati, AnErasedEcuProgrammedWithTheOfferedSoftwareAndASetReadFromIt_HoldsTheSet)
{
    Officina o(*ecusim::Profilo(QStringLiteral("principale")));
    ASSERT_TRUE(consegna::CreoConsegna(o.ambiente.cartella.path()));
    ASSERT_TRUE(o.LeggoImmagine());
    ASSERT_TRUE(o.SalvoNellArchivio(Set));
    const QString immagine = o.Membro(Set, Estensione(&shell::Edizione::EstImmagine));
    const QString membroMappe = o.Membro(Set, Estensione(&shell::Edizione::EstMappe));

    o.TastoMenu(Qt::Key_F1);
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Libero(); }));
    o.TastoMenu(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(o.AttendoVideata(QStringLiteral("CancECU"))) << o.NomeInFronte().toStdString();
    auto *c = dynamic_cast<screens::CancECU *>(o.InFronte());
    ASSERT_NE(c, nullptr);
    o.Tasto(platform::key::Delete);
    bool avviata = false;
    ASSERT_TRUE(o.Avanzo(200000, [&] {
        avviata = avviata || kline::stato().CodiceRichiesta >= screens::PrimoCodiceCancellazione;
        return avviata && o.Libero() && c->isEnabled() && kline::stato().CodiceRichiesta == -1;
    })) << o.Stato().toStdString();
    ASSERT_TRUE(o.ecu.flash().Vuota(0xE0000, 0xFBFF0));
    ASSERT_TRUE(kline::stato().EcuCancellata);
    o.Tasto(platform::key::Escape);
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Menu() && o.Libero(); })) << o.NomeInFronte().toStdString();

    screens::TaraturaA *t = nullptr;
    ASSERT_NO_FATAL_FAILURE(ScelgoSet(o, t));
    EXPECT_EQ(t->NomeOVQSw.Text(), QLatin1String(consegna::FileSoftware)) << "the delivery's software offered for the set";
    EXPECT_EQ(t->ElencoSw.ListCount(), 1);
    // The installer ticks Send the software as the erased ECU asks.
    t->ProgCentralina.setValue(1);
    ASSERT_EQ(t->ProgCentralina.Value(), 1);
    const qsizetype prima = o.ecu.richieste.size();
    t->ClickProgramma();
    const QPointer<screens::TaraturaA> schermo(t);
    ASSERT_TRUE(o.Avanzo(300000, [&] {
        return o.ecu.richieste.mid(prima).contains(QByteArray("\x11\x01", 2)) && o.Libero() && schermo && schermo->isEnabled()
               && kline::stato().CodiceRichiesta == -1;
    })) << t->Segnalazione1.Caption().toStdString() << "; " << o.Stato().toStdString();
    EXPECT_EQ(ecusim::ConfrontoSet(o.ecu, immagine, membroMappe), QString());
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QLatin1String(consegna::Software));
    EXPECT_FALSE(kline::stato().EcuCancellata);
    EXPECT_TRUE(t->Segnalazione1.Caption().startsWith(shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_70"))))
        << t->Segnalazione1.Caption().toStdString();
}

// The guided installation's start calibration made from a set the tool read itself: its map
// member as the start map. The read-back after the run is that map file, comments aside.
TEST(GiriSimulati, AStartCalibrationFromASetTheToolRead_ReadsBackAsItsMapFile)
{
    Officina o;
    ASSERT_TRUE(o.LeggoImmagine());
    ASSERT_TRUE(o.SalvoNellArchivio(Set));
    const QString membroMappe = o.Membro(Set, Estensione(&shell::Edizione::EstMappe));
    QFile mappa(membroMappe);
    ASSERT_TRUE(mappa.open(QIODevice::ReadOnly));
    const QByteArray testoMappa = "*START MAP FROM A SET READ FROM THE ECU\r\n" + mappa.readAll();
    provatunnel::ScrivoAvvio(o.ambiente.cartella, QStringLiteral("V93AA"));
    for (const char *carburante : {"LPG", "CNG", "LIQUID"})
        o.ambiente.cartella.write(provatunnel::Cartella(carburante) + QStringLiteral("START") + Estensione(&shell::Edizione::EstMappe),
                                  testoMappa);
    o.AltraCalibrazione(6);

    o.TastoMenu(Qt::Key_F1);
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Libero(); }));
    o.TastoMenu(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(o.AttendoVideata(QStringLiteral("InizioTunnel"))) << o.NomeInFronte().toStdString();
    auto *t = dynamic_cast<screens::InizioTunnel *>(o.InFronte());
    ASSERT_NE(t, nullptr);
    // The fuel chosen (the KPW edition presets none): the standard software of its products file.
    t->GPLMetano(0).click();
    ASSERT_EQ(t->SoftwareScelto, QStringLiteral("SWSTD.S19")) << t->Segnalazione1.text().toStdString() << "; " << o.Stato().toStdString();
    QFile::remove(o.FileLavoroMappe());
    const qsizetype prima = o.ecu.richieste.size();
    t->InviaTar.Click();
    ASSERT_TRUE(o.AttendoVideata(QStringLiteral("T_Impianto"), 300000))
        << o.NomeInFronte().toStdString() << " code " << kline::stato().CodiceRichiesta;
    int righe = 0;
    for (const QByteArray &r : o.ecu.richieste.mid(prima))
        righe += r.startsWith("\x3B\xBD") ? 1 : 0;
    EXPECT_EQ(righe, 48) << "the start map's rows written";
    VerificoRighe(o.Righe(o.FileLavoroMappe()), o.Righe(membroMappe), "the read-back maps");
}

} // namespace girisimulati
