#include "platform/SoftwareUpdates.h"

#include "moc_SoftwareUpdates.cpp"
