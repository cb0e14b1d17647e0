#include "GuiTestSupport.h"
#include "gui/WidgetFactory.h"

#include <iomanip>
#include <sstream>

namespace guitest {

RecordingServices* ProbeWidget::sink = nullptr;

namespace {

class NamedHandler : public MessageFunc
{
public:
	NamedHandler(RecordingServices& rec, const std::string& fn) : _rec(rec), _fn(fn) {}
	void operator()(const Message& m) override { _rec.Log(_fn + ":" + m.getPublisher() + ":" + m.getData()); }

private:
	RecordingServices& _rec;
	std::string _fn;
};

GUI::Widget* CreateProbe(TiXmlElement* el)
{
	return new ProbeWidget(GUI::WidgetNameOf(el), el);
}

} // namespace

MessageFunc* RecordingServices::MakeScriptHandler(const std::string& fn)
{
	Log("handler " + fn);
	if (realScripts) return GUI::Services::MakeScriptHandler(fn);
	return new NamedHandler(*this, fn);
}

std::string RecordingServices::Num(float v)
{
	std::ostringstream out;
	out.imbue(std::locale::classic());
	out << std::setprecision(4) << v;
	return out.str();
}

std::vector<std::string> RecordingServices::With(const std::string& prefix) const
{
	std::vector<std::string> out;
	for (const std::string& c : calls) {
		if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
	}
	return out;
}

void RegisterProbeType()
{
	GUI::RegisterWidgetType("Probe", &CreateProbe);
}

} // namespace guitest
