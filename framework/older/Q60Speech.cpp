#include "framework/older/Q60Speech.h"

#include "framework/older/Q60Boxes.h"

namespace prismara {

namespace {
bool speechOn = false;
}

bool Q60SpeechIsOn()
{
    return speechOn;
}

void EnableTextToSpeech()
{
    ShowErrorMsg(QStringLiteral("EnableTextToSpeech: speech output is not available on this platform."));
}

void SpeakText(const QString& text)
{
    if (!speechOn) EnableTextToSpeech();
    // With no engine the switch never turns on, so there is nothing to speak.
}

} // namespace prismara
