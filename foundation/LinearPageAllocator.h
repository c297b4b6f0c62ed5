#pragma once
// Bump allocator over large pages for per-frame plain data: blocks are handed out by advancing
// a cursor and all taken back at once by Reset. Pages are kept and reused after a reset, so an
// allocator that has grown to a frame's need obtains no more memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lorimo {

class LinearPageAllocator {
public:
    struct Page {
        std::unique_ptr<uint8_t[]> block;
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        uint8_t* cursor = nullptr;  // first free byte
    };

    explicit LinearPageAllocator(uint64_t pageSize);
    LinearPageAllocator(const LinearPageAllocator&) = delete;
    LinearPageAllocator& operator=(const LinearPageAllocator&) = delete;

    // size uninitialised bytes at a multiple of alignment (a power of two), or null when the
    // block could not fit even into an empty page.
    void* Allocate(uint64_t size, uint64_t alignment);

    // Makes every page free again; the pages are kept.
    void Reset();

    // Bytes handed out from page 0 up to the current page.
    uint64_t GetUsedSize() const;
    // Pages × page size.
    uint64_t GetCapacity() const;

private:
    static void* AllocateInPage(Page& page, uint64_t size, uint64_t alignment);
    void AddPage();

    uint64_t m_pageSize;
    uint64_t m_currentPage = 0;
    std::vector<Page> m_pages;
};

}  // namespace lorimo
