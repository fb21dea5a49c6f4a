#pragma once
// Documents that name their encoding (the service-menu file): the bytes of such a document turned into
// the program's GBK, honouring a UTF-8 byte order mark and the declaration's encoding. A document
// without either is UTF-8. GBK and its relatives GB2312 and GB18030, and ASCII, are kept as they are.
#include "platform/Expected.h"

#include <string>
#include <string_view>

plat::Expected<std::string> DocumentBytesAsGbk(std::string_view bytes);
