<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<Compartment class_id="0" tracking_level="1" version="0" object_id="_0">
	<width>16</width>
	<length>16</length>
	<height>16</height>
	<threshold>5.000000000e-01</threshold>
	<gridConstant>9.999999975e-07</gridConstant>
	<Cells class_id="1" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="1" version="0" object_id="_1">
			<colorIndex>0</colorIndex>
			<position class_id="3" tracking_level="0" version="0">
				<x>7.000000000e+00</x>
				<y>8.000000000e+00</y>
				<z>8.000000000e+00</z>
			</position>
			<name>Cell</name>
			<Protrusions class_id="4" tracking_level="0" version="0">
				<count>2</count>
				<item_version>0</item_version>
				<item class_id="5" tracking_level="1" version="0" object_id="_2">
					<position>
						<x>0.000000000e+00</x>
						<y>0.000000000e+00</y>
						<z>0.000000000e+00</z>
					</position>
					<radius>8.000000000e+00</radius>
					<sourceId>3563bcb1-391b-4244-9a8e-985c03809455</sourceId>
				</item>
				<item class_id_reference="5" object_id="_3">
					<position>
						<x>3.000000000e+00</x>
						<y>0.000000000e+00</y>
						<z>0.000000000e+00</z>
					</position>
					<radius>5.000000000e+00</radius>
					<sourceId>3cbe7f6b-1ef3-4501-bd51-95bc4793e423</sourceId>
				</item>
			</Protrusions>
			<Regions class_id="7" tracking_level="0" version="0">
				<count>1</count>
				<item_version>0</item_version>
				<item class_id="6" tracking_level="1" version="0" object_id="_4">
					<SourceTerm object_id="_5">
						<position>
							<x>4.000000000e+00</x>
							<y>0.000000000e+00</y>
							<z>0.000000000e+00</z>
						</position>
						<radius>4.000000000e+00</radius>
						<sourceId>18b21a45-583c-4bef-b55c-d50f0e1b1b91</sourceId>
					</SourceTerm>
					<label>Front</label>
				</item>
			</Regions>
			<regionThreshold>5.000000000e-01</regionThreshold>
			<relativeRelaxedSurface>1.000000000e+00</relativeRelaxedSurface>
			<relativeRelaxedVolume>1.000000000e+00</relativeRelaxedVolume>
			<nuclearThreshold>5.000000000e-01</nuclearThreshold>
			<NucleusSource>
				<count>1</count>
				<item_version>0</item_version>
				<item class_id_reference="5" object_id="_6">
					<position>
						<x>-1.000000000e+00</x>
						<y>0.000000000e+00</y>
						<z>0.000000000e+00</z>
					</position>
					<radius>4.000000000e+00</radius>
					<sourceId>8aec738f-ae60-443b-b8b0-f6d79d53c388</sourceId>
				</item>
			</NucleusSource>
			<theCompartment class_id_reference="0" object_id_reference="_0"></theCompartment>
			<cellId>3692e5ab-f4e4-489c-81db-e67a1a8372cb</cellId>
		</item>
	</Cells>
</Compartment>
</boost_serialization>
