/*
 * Hands the shell a factory for each of three archive screens, filed under its form name; a
 * factory builds a fresh screen with the given parent and passes its ownership to the caller.
 */
#include "screens/acquisitions/Preparazione.h"

#include "screens/acquisitions/ArchAcq.h"
#include "screens/acquisitions/Memorf.h"
#include "screens/acquisitions/MemorfOFF.h"
#include "shell/GestioneVideate.h"

namespace screens {

void PreparoArchivioAcquisizioni()
{
    shell::RegistroVideata(QStringLiteral("ArchAcq"), [](QWidget *parent) { return std::make_unique<ArchAcq>(parent); });
    shell::RegistroVideata(QStringLiteral("Memorf"), [](QWidget *parent) { return std::make_unique<Memorf>(parent); });
    shell::RegistroVideata(QStringLiteral("MemorfOFF"), [](QWidget *parent) { return std::make_unique<MemorfOFF>(parent); });
}

} // namespace screens
