// Stray keys on the whole program against the simulated ECU: each screen opened from the menu
// by its keys, then the key an installer presses without meaning it (Enter on the screen as it
// opens, Enter at its question, the Space that empties a box), the questions answered in the
// program's own box by the keys; afterwards the ECU and the files hold what they held, or
// exactly what was typed. The archive's list shows each sheet's identifier.
#include "BancoGuidato.h"
#include "DentroModale.h"

#include "Memoria.h"

#include "acquisitions/ArchivioDati.h"
#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/StatoFile.h"
#include "platform/forms/TreeView.h"
#include "screens/acquisitions/ArchAcq.h"
#include "screens/archive/SalvaOff.h"
#include "screens/programming/CancECU.h"
#include "screens/sensors/PressioneOff.h"
#include "screens/sensors/VideataPressione.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "support/RispostaBox.h"

#include "kline/StatoLink.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace tastiinvolontari {

using provaguidata::DentroModale;

using provaguidata::BancoGuidato;

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

int Parola(BancoGuidato &b, int record)
{
    return std::int16_t(b.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(record)));
}

bool AlMenu(BancoGuidato &b)
{
    return b.Avanzo(20000, [&b] { return shell::MenuCaricato() && b.NomeFronte().isEmpty(); });
}

// The bench's steps with the erase screen's own timer ticking every 150 ms, as it does in the
// program.
bool AvanzoCancECU(BancoGuidato &b, int ms, const std::function<bool()> &fine)
{
    for (int t = 0; t < ms && !fine(); t += 10) {
        b.Passo();
        if (auto *c = dynamic_cast<screens::CancECU *>(b.Fronte()); c && t % 150 == 0)
            c->CosaFaccio.elapse();
    }
    return fine();
}

// A menu option by its keys: the group's F key, then Shift and the option's F key once the
// group is open (the programming group's options wait for the link it starts).
void Opzione(BancoGuidato &b, Qt::Key gruppo, Qt::Key opzione, bool collegato = false)
{
    b.Tasto(gruppo);
    if (collegato) {
        ASSERT_TRUE(b.Avanzo(20000, [] { return kline::stato().Collegato && kline::stato().PossoInviare; }));
    }
    b.Tasto(opzione, Qt::ShiftModifier);
}

// Two data sheets of one brand and model, each with its recording.
void DueSchede(BancoGuidato &b)
{
    const QString programma = shell::stato().PercorsoApp;
    ASSERT_TRUE(acquisitions::AproArchivioAcquisizioni(programma, QStringLiteral("ARCHDATI.MDB")));
    for (const char *targa : {"AB12CD", "CD34EF"}) {
        acquisitions::SchedaArchivio s;
        s.testi[acquisitions::MARCA] = acquisitions::Riempio(QStringLiteral("FIAT"), 50);
        s.testi[acquisitions::MODELLO] = acquisitions::Riempio(QStringLiteral("PANDA"), 50);
        s.testi[acquisitions::FILE] = QString::fromLatin1(targa);
        ASSERT_TRUE(acquisitions::ScrivoScheda(s).ok);
        b.ambiente.cartella.write(QStringLiteral("ARCHIVI/DIR_DATI/FIAT/PANDA/") + QLatin1String(targa) + QStringLiteral(".ACQ"),
                                  QByteArray("recording of ") + targa);
    }
    acquisitions::ChiudoArchivioAcquisizioni();
}

// Calibration sets of the archive, each its idle pressure (record 410), in the ECU folder
// USER_MAPS\LPG\FIAT\PUNTO\ECU1.
void SetArchivio(BancoGuidato &b, std::initializer_list<std::pair<const char *, int>> set)
{
    const QString cartella = b.ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1"));
    QDir().mkpath(cartella);
    for (auto [nome, pressione] : set) {
        const QString base = cartella + u'/' + QLatin1String(nome);
        QByteArray parametri;
        for (int i = 1; i <= ecu::FileParametri::NumeroRecord; ++i)
            parametri += ecu::FormaStandard(i == 410 ? pressione : 0) + "\r\n";
        b.ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/") + QLatin1String(nome) + QStringLiteral(".M93"),
                                  parametri);
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(base + QStringLiteral(".M93"), base), 0);
        QFile::remove(base + QStringLiteral(".M93"));
    }
}

struct Caso
{
    const char *nome;
    std::function<void(BancoGuidato &)> prova;
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

class TastiInvolontari : public ::testing::TestWithParam<Caso>
{
};

TEST_P(TastiInvolontari, ChangeNothingOrDoWhatWasTyped)
{
    BancoGuidato b;
    ASSERT_TRUE(AlMenu(b));
    GetParam().prova(b);
}

const Caso Casi[] = {
    // The erase screen opens on Exit: Enter leaves, the ECU keeps its software and calibration.
    {"EraseEnterAtTheOpening", [](BancoGuidato &b) {
         Opzione(b, Qt::Key_F1, Qt::Key_F3, true);
         ASSERT_TRUE(b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("CancECU"); }));
         const qsizetype prima = b.ecu.richieste.size();
         b.Tasto(Qt::Key_Return);
         ASSERT_TRUE(AvanzoCancECU(b, 5000, [&b] { return shell::MenuCaricato() && b.NomeFronte().isEmpty(); }));
         EXPECT_FALSE(b.ecu.richieste.mid(prima).contains(QByteArray("\x27\x01", 2)));
         EXPECT_FALSE(b.ecu.flash().Vuota(0xE0000, 0xFBFF0));
     }},
    // Delete asks, naming what the erase loses; Enter answers No.
    {"EraseDeleteThenEnterAtTheQuestion", [](BancoGuidato &b) {
         Opzione(b, Qt::Key_F1, Qt::Key_F3, true);
         ASSERT_TRUE(b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("CancECU"); }));
         const qsizetype prima = b.ecu.richieste.size();
         {
             provabox::RispostaBox box({provabox::Invio});
             b.Tasto(Qt::Key_Delete);
             EXPECT_EQ(box.domande, QStringList{Testo("CancECU", "DOMANDA.0")});
         }
         AvanzoCancECU(b, 3000, [] { return false; });
         EXPECT_EQ(b.NomeFronte(), QStringLiteral("CancECU"));
         EXPECT_FALSE(b.ecu.richieste.mid(prima).contains(QByteArray("\x27\x01", 2)));
         EXPECT_FALSE(b.ecu.flash().Vuota(0xE0000, 0xFBFF0));
     }},
    // The MAP screen opens on the idle pressure box: Space empties it, the value typed is the
    // one the ECU gets, and the electrical points stay as the ECU held them.
    {"MapSpaceThenTypedValue", [](BancoGuidato &b) {
         Opzione(b, Qt::Key_F2, Qt::Key_F6);
         screens::VideataPressione *schermo = nullptr;
         ASSERT_TRUE(b.Avanzo(60000, [&] {
             schermo = dynamic_cast<screens::VideataPressione *>(b.Fronte());
             return schermo && b.NomeFronte() == QStringLiteral("T_MAP") && schermo->DatiTar(0).Caption().trimmed() == "800"
                    && schermo->DatoFis(0).isEnabled();
         }));
         EXPECT_EQ(QApplication::focusWidget(), &schermo->DatoFis(0));
         const int minimo = Parola(b, 408), spento = Parola(b, 409);
         b.Tasto(Qt::Key_Space);
         b.Scrivo(QStringLiteral("400"));
         {
             // "Save the changes?": Enter keeps what was typed.
             provabox::RispostaBox box({provabox::Invio});
             b.Tasto(Qt::Key_Escape);
             EXPECT_EQ(box.domande, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_55")});
         }
         ASSERT_TRUE(AlMenu(b));
         EXPECT_EQ(Parola(b, 410), 400);
         EXPECT_EQ(Parola(b, 408), minimo) << "no point taken";
         EXPECT_EQ(Parola(b, 409), spento);
     }},
    // The archive of the recordings lists each sheet with its identifier; the sheet checked is
    // the one the delete question names, and Enter there deletes nothing.
    {"ArchiveLinesAndDeleteThenEnter", [](BancoGuidato &b) {
         ASSERT_NO_FATAL_FAILURE(DueSchede(b));
         bool dentro = false;
         DentroModale<screens::ArchAcq> modale([&](screens::ArchAcq &s) {
             screens::ArchAcq *a = &s;
             ASSERT_EQ(a->ElencoEsi.ListCount(), 2);
             EXPECT_EQ(a->ElencoEsi.List(0), QStringLiteral("FIAT  PANDA  AB12CD"));
             EXPECT_EQ(a->ElencoEsi.List(1), QStringLiteral("FIAT  PANDA  CD34EF"));
             a->ElencoEsi.setFocus();
             b.Tasto(Qt::Key_Down);
             b.Tasto(Qt::Key_Down);
             b.Tasto(Qt::Key_Space);
             EXPECT_TRUE(a->ElencoEsi.Checked(1));
             {
                 provabox::RispostaBox box({provabox::Invio});
                 b.Tasto(Qt::Key_Delete);
                 EXPECT_EQ(box.domande, QStringList{Testo("ArchAcq", "SEGNALAZIONE.2") + QStringLiteral("\nFIAT PANDA CD34EF")});
             }
             EXPECT_EQ(a->ElencoEsi.ListCount(), 2);
             dentro = true;
             ASSERT_TRUE(QTest::qWaitForWindowActive(a));
             b.Tasto(Qt::Key_Escape);
         });
         Opzione(b, Qt::Key_F4, Qt::Key_F4);
         EXPECT_TRUE(modale.fatto);
         EXPECT_TRUE(dentro);
         EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
         for (const char *targa : {"AB12CD", "CD34EF"})
             EXPECT_TRUE(QFileInfo::exists(b.ambiente.cartella.file(QStringLiteral("ARCHIVI/DIR_DATI/FIAT/PANDA/")
                                                                    + QLatin1String(targa) + QStringLiteral(".ACQ"))))
                 << targa;
     }},
    // The offline file dialog (the MAP editor's, offline): the set clicked once after another
    // was double-clicked is the one Open opens.
    {"OfflineDialogClickThenOpen", [](BancoGuidato &b) {
         ASSERT_NO_FATAL_FAILURE(SetArchivio(b, {{"BAD", 111}, {"PROVA2", 222}}));
         b.Tasto(Qt::Key_F5, Qt::ControlModifier);
         ASSERT_TRUE(b.Avanzo(5000, [] { return shell::stato().ModoOffline; }));
         bool dentro = false;
         DentroModale<screens::SalvaOff> modale([&](screens::SalvaOff &d) {
             const QString ecu = [&d] {
                 for (int i = 1; i <= d.LMappeS.nodeCount(); ++i)
                     if (d.LMappeS.fullPath(d.LMappeS.keyAt(i)) == QStringLiteral("USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1"))
                         return d.LMappeS.keyAt(i);
                 return QString();
             }();
             ASSERT_FALSE(ecu.isEmpty());
             d.LMappeS.setFocus();
             d.LMappeS.selectNode(ecu);
             b.Tasto(Qt::Key_Return);
             ASSERT_EQ(d.ListaOVQ.ListCount(), 2);
             const auto voce = [&d](int n) { return d.ListaOVQ.visualItemRect(d.ListaOVQ.item(n)).center(); };
             QTest::mouseClick(d.ListaOVQ.viewport(), Qt::LeftButton, {}, voce(0));
             QTest::mouseDClick(d.ListaOVQ.viewport(), Qt::LeftButton, {}, voce(0));
             QTest::mouseClick(d.ListaOVQ.viewport(), Qt::LeftButton, {}, voce(1));
             dentro = true;
             QTest::mouseClick(&d.ApriFile, Qt::LeftButton);
         });
         Opzione(b, Qt::Key_F2, Qt::Key_F6);
         EXPECT_TRUE(modale.fatto);
         EXPECT_TRUE(dentro);
         ASSERT_TRUE(b.Avanzo(5000, [&b] { return b.NomeFronte() == QStringLiteral("MAPOff"); })) << b.NomeFronte().toStdString();
         EXPECT_EQ(QFileInfo(files::fileOffline()).fileName(), QStringLiteral("PROVA2.F93"));
         auto *editor = dynamic_cast<screens::PressioneOff *>(b.Fronte());
         ASSERT_NE(editor, nullptr);
         EXPECT_EQ(editor->DatoFis(0).Text().trimmed(), QStringLiteral("222"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Schermi, TastiInvolontari, ::testing::ValuesIn(Casi),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

} // namespace tastiinvolontari
