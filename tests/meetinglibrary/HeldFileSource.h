/*
 * Subclasses GstBaseSrc and registers it as a handler for the file scheme, so that the element's
 * rank decides whether automatic source selection picks it. A test arms a hold in mutex-guarded
 * state shared by all instances; the next fill takes it, sleeps on the condition variable and
 * counts it. The base class drives each instance: once the address is set, start opens the
 * descriptor, fill reads by offset and stop closes it. unlock ends a sleep early, so that a
 * pipeline can flush or shut down during a hold.
 */
#pragma once

// A slow disk for GStreamer: a file source that, once held, answers its next
// read only after the hold, as a busy computer's disk can. Registered in
// this process above GStreamer's own file source for file:// addresses, so
// the player's real pipeline reads every file through it while it is in
// use; between holds it reads as the usual source does. Include it before any Qt header (GLib's
// headers clash with Qt's "signals" keyword).

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ph::test {

class HeldFileSource
{
public:
    // File addresses are read through this source from now on (registered
    // the first time), or again through GStreamer's own once `on` is false.
    static bool use(bool on)
    {
        // Runs once per process, so a failed registration is remembered too and later calls return
        // false. Rank none keeps the element out of automatic selection until the rank is set
        // below.
        static GstPluginFeature *const feature = []() -> GstPluginFeature * {
            gst_init(nullptr, nullptr);
            if (!gst_element_register(nullptr, "phheldfilesrc", GST_RANK_NONE, sourceType()))
                return nullptr;
            return gst_registry_lookup_feature(gst_registry_get(), "phheldfilesrc");
        }();
        if (!feature)
            return false;
        // Handlers are tried from the highest rank down: primary is 256, so 356 comes before
        // GStreamer's own file source. Only sources created afterwards are affected; a pipeline
        // that has its source keeps it.
        gst_plugin_feature_set_rank(feature, on ? GST_RANK_PRIMARY + 100 : GST_RANK_NONE);
        return true;
    }

    // The next read of any file waits `hold` before it answers.
    static void holdNextRead(std::chrono::milliseconds hold)
    {
        const std::lock_guard lock(state().mutex);
        // There is one slot, not a queue: a second call before a read replaces the first, and zero
        // disarms it.
        state().hold = hold;
    }
    // How many reads have waited out a hold so far.
    static int heldReads()
    {
        const std::lock_guard lock(state().mutex);
        return state().heldReads;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable unlocked;
        std::chrono::milliseconds hold {0};
        int heldReads = 0;
    };
    static State &state()
    {
        static State shared;
        return shared;
    }

    struct Source
    {
        // Must stay the first member: GObject hands out pointers to the parent, and self() casts
        // them to Source.
        GstBaseSrc parent;
        gchar *uri;
        int fd;
        // Guarded by the shared state's mutex, as fill waits on it while another thread sets it.
        bool flushing;
    };
    struct SourceClass
    {
        GstBaseSrcClass parent;
    };
    static Source *self(gpointer object) { return reinterpret_cast<Source *>(object); }

    static GType sourceType()
    {
        static const GType type = [] {
            const GTypeInfo info {sizeof(SourceClass), nullptr, nullptr, classInit, nullptr, nullptr,
                                  sizeof(Source),      0,       init,    nullptr};
            const GType made = g_type_register_static(GST_TYPE_BASE_SRC, "PhHeldFileSrc", &info, GTypeFlags(0));
            const GInterfaceInfo handler {uriHandlerInit, nullptr, nullptr};
            g_type_add_interface_static(made, GST_TYPE_URI_HANDLER, &handler);
            return made;
        }();
        return type;
    }

    static void init(GTypeInstance *instance, gpointer)
    {
        Source *source = self(instance);
        source->uri = nullptr;
        // -1 means closed; the zero that GObject fills in would be a valid descriptor.
        source->fd = -1;
        source->flushing = false;
    }

    static void classInit(gpointer klass, gpointer)
    {
        static GstStaticPadTemplate pad
            = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
        auto *elementClass = GST_ELEMENT_CLASS(klass);
        gst_element_class_add_static_pad_template(elementClass, &pad);
        gst_element_class_set_static_metadata(elementClass, "Held file source", "Source/File",
                                              "Reads a file; a read can be held", "tests");
        G_OBJECT_CLASS(klass)->finalize = [](GObject *object) {
            g_free(self(object)->uri);
            G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
        };
        auto *base = GST_BASE_SRC_CLASS(klass);
        base->start = [](GstBaseSrc *element) -> gboolean {
            Source *source = self(element);
            gchar *path = source->uri ? g_filename_from_uri(source->uri, nullptr, nullptr) : nullptr;
            source->fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
            g_free(path);
            if (source->fd < 0) {
                GST_ELEMENT_ERROR(element, RESOURCE, NOT_FOUND, ("The file cannot be opened."), (nullptr));
                return FALSE;
            }
            return TRUE;
        };
        base->stop = [](GstBaseSrc *element) -> gboolean {
            Source *source = self(element);
            if (source->fd >= 0)
                ::close(source->fd);
            source->fd = -1;
            return TRUE;
        };
        // Lets a demuxer jump about in the file, which fill supports because it reads at the
        // offset it is given.
        base->is_seekable = [](GstBaseSrc *) -> gboolean {
            return TRUE;
        };
        base->get_size = [](GstBaseSrc *element, guint64 *size) -> gboolean {
            struct stat status;
            if (::fstat(self(element)->fd, &status) != 0)
                return FALSE;
            *size = guint64(status.st_size);
            return TRUE;
        };
        base->unlock = [](GstBaseSrc *element) -> gboolean {
            const std::lock_guard lock(state().mutex);
            self(element)->flushing = true;
            // Instances share the condition variable, so all waiters wake and each checks its own
            // flag.
            state().unlocked.notify_all();
            return TRUE;
        };
        base->unlock_stop = [](GstBaseSrc *element) -> gboolean {
            const std::lock_guard lock(state().mutex);
            // Without this reset the next held read would return as flushing at once.
            self(element)->flushing = false;
            return TRUE;
        };
        base->fill = [](GstBaseSrc *element, guint64 offset, guint length, GstBuffer *buffer) -> GstFlowReturn {
            Source *source = self(element);
            {
                std::unique_lock lock(state().mutex);
                if (state().hold.count() > 0) {
                    const auto hold = state().hold;
                    // Taken before the wait, which releases the mutex: with 8 s armed, this read
                    // waits and the following one goes straight through, unless a new hold is
                    // armed meanwhile.
                    state().hold = std::chrono::milliseconds(0);
                    state().unlocked.wait_for(lock, hold, [source] { return source->flushing; });
                    // An interrupted hold is used up but not counted, so heldReads grows only
                    // after a full wait.
                    if (source->flushing)
                        return GST_FLOW_FLUSHING;
                    ++state().heldReads;
                }
            }
            GstMapInfo map;
            if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
                return GST_FLOW_ERROR;
            const ssize_t got = ::pread(source->fd, map.data, length, off_t(offset));
            gst_buffer_unmap(buffer, &map);
            if (got < 0)
                return GST_FLOW_ERROR;
            if (got == 0)
                return GST_FLOW_EOS;
            // A read near the end can be short: 100 bytes of 4096 asked for shrink the buffer to
            // 100, so no unwritten bytes go downstream.
            gst_buffer_set_size(buffer, gsize(got));
            GST_BUFFER_OFFSET(buffer) = offset;
            GST_BUFFER_OFFSET_END(buffer) = offset + guint64(got);
            return GST_FLOW_OK;
        };
    }

    static void uriHandlerInit(gpointer iface, gpointer)
    {
        auto *handler = static_cast<GstURIHandlerInterface *>(iface);
        handler->get_type = [](GType) {
            return GST_URI_SRC;
        };
        handler->get_protocols = [](GType) -> const gchar *const * {
            // Static because the caller receives a pointer it does not own; the null ends the
            // list.
            static const gchar *const protocols[] = {"file", nullptr};
            return protocols;
        };
        handler->get_uri = [](GstURIHandler *element) -> gchar * {
            return g_strdup(self(element)->uri);
        };
        handler->set_uri = [](GstURIHandler *element, const gchar *uri, GError **) -> gboolean {
            g_free(self(element)->uri);
            self(element)->uri = g_strdup(uri);
            return TRUE;
        };
    }
};

} // namespace ph::test
