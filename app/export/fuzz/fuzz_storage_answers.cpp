// What the upload path reads from outside: any bytes as the storage's XML refusal of a chunk, as
// its answer to a form upload, and as a task file. Nothing may crash, leak or run away.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/export/MultipartFormBody.h"
#include "app/export/UploadErrors.h"
#include "app/export/UploadTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lorimo::exporting::AWSVideoUploadErrorParser parser;
    if (parser.parse(text)) (void)parser.error();
    (void)lorimo::exporting::MediaUploadResponse::fromXML(text);
    if (auto task = lorimo::exporting::UploadTask::fromJSONText(text, nullptr)) {
        (void)task->taskFileText();
        (void)task->errorLogDescription();
    }
    return 0;
}
